#include "ErrorReport.h"

#include <QMessageBox>
#include <cstdio>
#include <map>

namespace kelvanor {

namespace {

bool useBoxes = true;

// The boxes open now, by their text. The same error again while its box is
// open (a failing change asked for again and again) is counted in that box
// instead of opening one more box inside it.
struct OpenBox {
    QMessageBox* box;
    int count;
};
std::map<QString, OpenBox> openBoxes;

} // namespace

void reportErrorsOnStderr()
{
    useBoxes = false;
}

void reportError(const QString& message)
{
    // Also on stderr: a box behind other windows or on another desktop is
    // easily missed, and a terminal or the session's journal keeps the text.
    std::fprintf(stderr, "Kelvanor: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    if (!useBoxes)
        return;
    if (const auto open = openBoxes.find(message); open != openBoxes.end()) {
        OpenBox& shown = open->second;
        shown.box->setInformativeText(QStringLiteral("Dieser Fehler ist %1-mal aufgetreten.").arg(++shown.count));
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Kelvanor"), message, QMessageBox::Ok);
    openBoxes.emplace(message, OpenBox{&box, 1});
    box.exec();
    openBoxes.erase(message);
}

} // namespace kelvanor
