#pragma once
// Qt's own texts (standard buttons, the folder dialog, the edits' context
// menu) in German, as the rest of the interface is, whatever the locale.

class QCoreApplication;
class QTranslator;

namespace kelvanor {

// Loads Qt's German translation from Qt's translations folder; without it
// (the translations not installed) Qt's texts stay English and nothing fails.
// Returns the installed translator, owned by the application, or null.
QTranslator* installGermanQtTexts(QCoreApplication& app);

} // namespace kelvanor
