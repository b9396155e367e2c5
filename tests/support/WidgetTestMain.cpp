// The widgets of the controls and windows tests need an application object
// before any test runs.
#include <QApplication>
#include <QFont>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed font and style, so that sizes do not depend on the desktop's settings.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setStyle(QStringLiteral("Fusion"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
