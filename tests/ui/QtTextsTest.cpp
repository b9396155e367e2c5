// Qt's own texts beside the program's German ones: standard buttons, the
// edits' context menu and the folder dialog, in German whatever the locale.

#include "QtTranslation.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <memory>

namespace kelvanor::test {
namespace {

QStringList menuTexts(QLineEdit& edit)
{
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions())
        texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    return texts;
}

TEST(QtTexts, AreGermanWhateverTheLocale)
{
    // The tests run in the C locale, where Qt would speak English.
    QTranslator* translator = installGermanQtTexts(*qApp);
    ASSERT_NE(translator, nullptr) << "Qt's German translation is not installed";

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')).toStdString(), "Abbrechen");

    QLineEdit edit(QStringLiteral("Bilder"));
    const QStringList texts = menuTexts(edit);
    for (const char* text : {"Rückgängig", "Einfügen", "Alles auswählen"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text << " not in " << texts.join(u',').toStdString();

    // Qt's own folder dialog, as the browse button shows it.
    QFileDialog dialog(nullptr, QStringLiteral("Bildverzeichnis wählen"), QStringLiteral("/"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join(u',').toStdString();
    EXPECT_FALSE(labels.contains(QStringLiteral("Look in:")));

    QCoreApplication::removeTranslator(translator);
    delete translator;
}

} // namespace
} // namespace kelvanor::test
