#include "cli/window_program.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <unistd.h>
#endif

namespace {

QString fileName() {
#ifdef Q_OS_WIN
    return QStringLiteral("torvane-gui.exe");
#else
    return QStringLiteral("torvane-gui");
#endif
}

void printFailure(const QString& path, const QString& cause) {
    const QString text = QStringLiteral("Не удалось запустить Torvane (%1): %2\n")
                             .arg(path.isEmpty() ? fileName() : path, cause);
    std::fputs(text.toLocal8Bit().constData(), stderr);
}

} // namespace

namespace WindowProgram {

QString path() {
    const QString own = QCoreApplication::applicationDirPath();
    for (const QString& candidate :
         {own + QLatin1Char('/') + fileName(), own + QStringLiteral("/../libexec/") + fileName()}) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return info.canonicalFilePath();
    }
    return {};
}

int run(int argc, char** argv) {
    const QString program = path();
    if (program.isEmpty()) {
        printFailure(QString(), QStringLiteral("программа не найдена"));
        return 127;
    }
#ifdef Q_OS_WIN
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const int code = QProcess::execute(program, arguments);
    if (code < 0)
        printFailure(program, QStringLiteral("программа не запускается"));
    return code < 0 ? 127 : code;
#else
    const QByteArray file = QFile::encodeName(program);
    std::vector<char*> args(argv, argv + argc);
    if (args.empty())
        args.push_back(nullptr);
    args.front() = const_cast<char*>(file.constData());
    args.push_back(nullptr);
    ::execv(file.constData(), args.data());
    printFailure(program, QString::fromLocal8Bit(std::strerror(errno)));
    return 127;
#endif
}

} // namespace WindowProgram
