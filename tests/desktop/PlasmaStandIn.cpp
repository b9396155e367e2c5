// Stands in for plasmashell on a test's private bus: owns org.kde.plasmashell,
// writes each script it is sent to the file named by its first argument, and
// answers with a script error when its second argument is "fail".

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QFile>

#include <cstdio>

class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")

public:
    PlasmaShell(QString recordPath, bool fail)
        : recordPath_(std::move(recordPath))
        , fail_(fail)
    {
    }

public slots:
    QString evaluateScript(const QString& script)
    {
        QFile record(recordPath_);
        if (record.open(QIODevice::WriteOnly | QIODevice::Truncate))
            record.write(script.toUtf8());
        if (fail_)
            sendErrorReply(QStringLiteral("org.kde.plasmashell.Error"),
                           QStringLiteral("Zeile 4: desktops is not defined"));
        return {};
    }

private:
    QString recordPath_;
    bool fail_;
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    PlasmaShell shell(QString::fromLocal8Bit(argv[1]), argc > 2 && QByteArray(argv[2]) == "fail");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/PlasmaShell"), &shell, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.kde.plasmashell")))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "PlasmaStandIn.moc"
