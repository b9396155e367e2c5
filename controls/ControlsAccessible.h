#pragma once
// What screen readers see of the library's controls (AT-SPI on Linux, UI
// Automation on Windows): the 3D label as a label that names the control it
// is the label of, the edits by their label's caption, the up-down as a spin
// button with its position and range.

namespace kelvanor {

// Registers the controls' accessibility interfaces with Qt; once is enough,
// later calls do nothing. Call it before the first control is shown.
void InstallControlsAccessibility();

} // namespace kelvanor
