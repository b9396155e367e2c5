#pragma once
// A window of fixed size whose frame offers no system menu and no minimise,
// maximise or close button, asked of the window manager the way it listens.
// Window managers may still draw what they always draw; the window then gets
// what the frame sends (a close arrives as a close event).

class QWindow;

namespace kelvanor {

// Sets the hints on the native window; call before each showing, as some
// platforms rewrite them.
void askForFixedFrame(QWindow& window);

} // namespace kelvanor
