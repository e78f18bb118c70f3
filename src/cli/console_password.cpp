#include "console_password.h"

#include "core/password_store.h"

#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifndef Q_OS_WIN
// The terminal's mode before the echo went off, for a signal that ends the process at the
// prompt: the shell must not be left without echo.
termios savedMode{};

void restoreAndDie(int signal) {
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}
#endif

bool stdinIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdin)) != 0;
#else
    return isatty(fileno(stdin)) != 0;
#endif
}

// Reads one line from the terminal with the echo off.
std::string readHidden() {
    std::string line;
#ifdef Q_OS_WIN
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    GetConsoleMode(in, &mode);
    SetConsoleMode(in, mode & ~DWORD(ENABLE_ECHO_INPUT));
    std::getline(std::cin, line);
    SetConsoleMode(in, mode);
#else
    termios old{};
    const bool haveMode = tcgetattr(STDIN_FILENO, &old) == 0;
    struct sigaction previousInt {};
    struct sigaction previousTerm {};
    if (haveMode) {
        savedMode = old;
        struct sigaction action {};
        action.sa_handler = restoreAndDie;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInt);
        sigaction(SIGTERM, &action, &previousTerm);
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::getline(std::cin, line);
    if (haveMode) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        sigaction(SIGINT, &previousInt, nullptr);
        sigaction(SIGTERM, &previousTerm, nullptr);
    }
#endif
    return line;
}

} // namespace

namespace ConsolePassword {

bool read(QTextStream& err, QString* password, QString* error) {
    if (qEnvironmentVariableIsSet("TORVANE_PASSWORD")) {
        *password = qEnvironmentVariable("TORVANE_PASSWORD");
        return true;
    }
    if (!stdinIsTerminal()) {
        *error = QStringLiteral("Нужен пароль доступа: задайте TORVANE_PASSWORD или запустите "
                                "команду в терминале.");
        return false;
    }
    err << QStringLiteral("Пароль: ");
    err.flush();
    QString line = QString::fromLocal8Bit(readHidden().c_str());
    err << Qt::endl;
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    *password = line;
    return true;
}

AccessLevel levelOf(const QString& password) {
    using Which = PasswordStore::Which;
    const struct {
        Which which;
        AccessLevel level;
    } levels[] = {
        {Which::Hidden, AccessLevel::Hidden},
        {Which::Setup, AccessLevel::Setup},
        {Which::User, AccessLevel::User},
    };
    for (const auto& l : levels) {
        if (PasswordStore::matches(l.which, password))
            return l.level;
    }
    return AccessLevel::Basic;
}

} // namespace ConsolePassword
