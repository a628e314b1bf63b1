// zr907-sim: one emulated ZR907 logger on a pseudo-terminal. See --help.

#include "uLoggerModel.h"
#include "uPtyServer.h"
#include "uSimOptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <csignal>
#include <cstdio>

#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TSimOptions options;
    QString message;
    // Only Run goes on: Help and Version print their prepared text on stdout and end with 0, while
    // Error goes to stderr with a hint to try --help and ends with 2.
    switch (ParseSimOptions(app.arguments(), options, message)) {
    case TSimParse::Help:
    case TSimParse::Version:
        std::fputs(message.toLocal8Bit().constData(), stdout);
        return 0;
    case TSimParse::Error:
        std::fprintf(stderr, "zr907-sim: %s\nTry --help.\n", message.toLocal8Bit().constData());
        return 2;
    case TSimParse::Run:
        break;
    }
    if (options.DieWithParent) {
        // The kernel sends SIGTERM once the parent ends, but a parent that ended before this call
        // never triggers it, so the parent pid is checked only after the request, leaving no gap
        // between the two.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() == 1)
            return 0; // the parent is already gone
    }
    // Verbose switches on the debug messages of the zr907.sim category; otherwise they are
    // filtered out.
    QLoggingCategory::setFilterRules(options.Verbose ? QStringLiteral("zr907.sim.debug=true")
                                                     : QStringLiteral("zr907.sim.debug=false"));

    LoggerModel model(options.Logger);
    for (const TSimFault &f : options.Faults)
        model.AddFault(f);
    TPtyServer server(model, options);
    QString error;
    if (!server.Open(error)) {
        std::fprintf(stderr, "zr907-sim: %s\n", error.toLocal8Bit().constData());
        return 2;
    }
    // The banner goes to stderr, and the logger name in it is read as exactly ten raw bytes,
    // trimmed of surrounding whitespace.
    std::fprintf(stderr, "zr907-sim: %s \"%s\", %d samples, on %s\n",
                 LoggerModel::ProductModel(options.Logger.Model).constData(),
                 QByteArray(reinterpret_cast<const char *>(model.Settings().Name.data()), 10).trimmed().constData(),
                 static_cast<int>(model.Samples().size()), server.SlavePath().toLocal8Bit().constData());
    return server.Run();
}
