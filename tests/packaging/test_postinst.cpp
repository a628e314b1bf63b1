// The package's postinst, run as dpkg runs it, with a recording udevadm in front on PATH and
// udevd's control socket moved to a temporary folder: it asks udev to reload the rules and to
// replay serial ports only where udevd runs, and never fails the installation.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kControlSocket[] = "/run/udev/control";

// What each case leaves at the moved control path: nothing, a bound Unix socket, or a regular
// file.
enum class Control { Missing, Socket, PlainFile };
// Whether the fake udevadm on PATH exits 0 or 1, or whether there is no udevadm at all.
enum class Udevadm { Works, Fails, Absent };

// A listening-capable Unix socket at path, as udevd leaves its control socket.
bool MakeSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The address is zero-filled, so a name shorter than sun_path always keeps its terminating
    // NUL. A name that fills the whole array is refused rather than cut short.
    if (name.size() >= static_cast<int>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, name.constData(), name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd); // the socket file stays, which is all the script looks at
    return bound;
}

bool WriteExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    file.close();
    return file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

TEST(PackagePostinst, TouchesUdevOnlyWhereUdevdRunsAndOnlyForSerialPorts)
{
    QFile shipped(ZR907_POSTINST);
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QByteArray script = shipped.readAll();
    ASSERT_TRUE(script.contains(kControlSocket)) << "the script no longer looks for udevd's control socket";

    // The two calls expected when udevd runs, in this order, each as the fake writes its "$*".
    const QStringList both = {QStringLiteral("control --reload-rules"),
                              QStringLiteral("trigger --subsystem-match=tty --action=change")};
    struct Case
    {
        const char *name;
        const char *argument;
        Control control;
        Udevadm udevadm;
        QStringList calls;
    };
    const Case cases[] = {
        {"udevd runs", "configure", Control::Socket, Udevadm::Works, both},
        {"a container without udevd", "configure", Control::Missing, Udevadm::Works, {}},
        {"something else at the socket's path", "configure", Control::PlainFile, Udevadm::Works, {}},
        {"udevadm fails", "configure", Control::Socket, Udevadm::Fails, both},
        {"no udevadm", "configure", Control::Socket, Udevadm::Absent, {}},
        {"an aborted upgrade", "abort-upgrade", Control::Socket, Udevadm::Works, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString control = dir.filePath(QStringLiteral("control"));
        switch (c.control) {
        case Control::Missing:
            break;
        case Control::Socket:
            ASSERT_TRUE(MakeSocket(control));
            break;
        case Control::PlainFile:
            // A regular file sits at the socket's path here, and it must not count as udevd
            // running.
            ASSERT_TRUE(WriteExecutable(control, "not a socket\n"));
            break;
        }
        QByteArray moved = script;
        moved.replace(kControlSocket, QFile::encodeName(control));
        const QString postinst = dir.filePath(QStringLiteral("postinst"));
        ASSERT_TRUE(WriteExecutable(postinst, moved));

        const QString bin = dir.filePath(QStringLiteral("bin"));
        const QString calls = dir.filePath(QStringLiteral("calls"));
        ASSERT_TRUE(QDir().mkpath(bin));
        if (c.udevadm != Udevadm::Absent) {
            // The fake udevadm appends its arguments as one line to the calls file, then exits
            // with the case's status. In the "udevadm fails" case, the script is still expected to
            // make both calls and exit 0.
            const QByteArray fake = "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(calls) + "'\nexit " +
                                    (c.udevadm == Udevadm::Works ? "0" : "1") + "\n";
            ASSERT_TRUE(WriteExecutable(bin + QStringLiteral("/udevadm"), fake));
        }

        QProcess run;
        QProcessEnvironment env;
        // A fresh QProcessEnvironment holds only what is inserted, so nothing else from the test's
        // environment reaches the script.
        env.insert(QStringLiteral("PATH"), bin); // only the fake: a real udevadm must never run here
        run.setProcessEnvironment(env);
        // The postinst runs through /bin/sh with the action as its first argument, as dpkg passes
        // "configure" or "abort-upgrade".
        run.start(QStringLiteral("/bin/sh"), {postinst, QString::fromLatin1(c.argument)});
        ASSERT_TRUE(run.waitForFinished(60000)) << run.errorString().toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

        QStringList made;
        QFile log(calls);
        // When no udevadm ran, there is no calls file. The open fails and made stays empty, which
        // is what the cases with {} expect.
        if (log.open(QIODevice::ReadOnly))
            made = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Joining both lists into one string checks the number and the order of the calls
        // together, and the failure message shows both lists in full.
        EXPECT_EQ(made.join(QStringLiteral(" | ")).toStdString(), c.calls.join(QStringLiteral(" | ")).toStdString());
    }
}
