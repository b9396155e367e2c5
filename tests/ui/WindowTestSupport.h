#pragma once
// A settings window started on a temporary program and picture folder, with
// the folder chooser and the error report's message boxes under the test's
// control.

#include "TA_Main.h"
#include "TPreview.h"
#include "UiFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace kelvanor::test {

// Answers every message box of the error report, keeping its text.
class MessageCatcher {
public:
    MessageCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                messages.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        timer_.start();
    }
    std::vector<QString> messages;

private:
    QTimer timer_;
};

class WindowTest : public ::testing::Test {
protected:
    // Starts the window on the folders' settings.
    void start()
    {
        window = std::make_unique<TA_Main>(installer, folders.startup());
        window->setFolderChooser([this](QWidget*, const QString& title) {
            chooserTitles.push_back(title);
            return chosenFolder;
        });
    }
    void startWith(const std::string& settings = {})
    {
        folders.writeSettings(settings);
        start();
    }
    void show()
    {
        window->showSettings();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The offscreen platform activates a window only once it is exposed.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    template <typename T>
    T* find(const char* name) const
    {
        T* child = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    TPreview* preview() const { return window->findChild<TPreview*>(); }
    bool waitForPreview() const
    {
        return QTest::qWaitFor([this] { return preview()->isVisible(); }, 10000);
    }

    WindowFolders folders;
    RecordingInstaller installer;
    MessageCatcher catcher;
    QString chosenFolder;
    std::vector<QString> chooserTitles;
    std::unique_ptr<TA_Main> window;
};

} // namespace kelvanor::test
