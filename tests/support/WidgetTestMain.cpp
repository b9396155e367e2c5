// The widgets of the controls and windows tests need an application object
// before any test runs.
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QTemporaryFile>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A screen as large as a common desktop's, so that a window and its
    // preview fit with room to move.
    // In the working folder, so that its relative name carries no drive letter.
    QTemporaryFile screens(QStringLiteral("screens-XXXXXX.json"));
    if (!screens.open())
        return 1;
    screens.write(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": 1920, "height": 1080,
                      "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.close();
    // Relative, as the option's ":" would split a Windows drive letter.
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" + QDir::current().relativeFilePath(screens.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    // A fixed font and style, so that sizes do not depend on the desktop's settings.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setStyle(QStringLiteral("Fusion"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
