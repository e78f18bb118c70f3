#include "drive_command.h"

#include "cli/compare_command.h"
#include "cli/console_password.h"
#include "cli/drive_session.h"
#include "cli/row_writer.h"
#include "cli/schema_file_check.h"
#include "core/schema_document.h"
#include "link/console_interrupt.h"
#include "link/drive_probe.h"
#include "link/line_options.h"
#include "link/line_scanner.h"
#include "params/compare_model.h"
#include "params/compare_side.h"
#include "params/schema_editor.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The same tries as the link gives any request of the window.
constexpr int IdentifyTries = 10;

struct CommandInfo {
    const char* name;
    const char* synopsis;
    const char* what;
};

const CommandInfo commands[] = {
    {"backup", "torvane backup LINE [--address N] [--json] OUT.xml",
     "Читает все параметры ПЧ (как \"Параметры ПЧ в схему\") в новую схему его типа и\n"
     "типоразмера и записывает её в OUT.xml (файл заменяется целиком или не меняется)."},
    {"restore", "torvane restore LINE [--address N] [--json] IN.xml",
     "Записывает схему IN.xml в ПЧ (как \"Параметры схемы в ПЧ\"), затем читает всё обратно\n"
     "и сравнивает. Пароль уровня доступа берётся из TORVANE_PASSWORD или спрашивается в\n"
     "терминале. Строки, не совпавшие после записи, выводятся на stdout."},
    {"compare", "torvane compare LINE [--address N] [--json] FILE.xml",
     "Сравнивает параметры ПЧ со схемой FILE.xml (как \"Сравнить с ПЧ\"): по строке на\n"
     "различие — имя, название, единица, значение в файле, значение в ПЧ."},
    {"scan", "torvane scan LINE [--from A] [--to B] [--json]",
     "Опрашивает адреса A..B (по умолчанию 1..247) по одному разу и выводит ответившие ПЧ:\n"
     "адрес, тип, типоразмер, версия ПО."},
};

const CommandInfo* findCommand(const QString& name) {
    for (const CommandInfo& c : commands) {
        if (name == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

bool isHelp(const QString& argument) {
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
           argument == QLatin1String("help");
}

const QStringList compareKeys = {"name", "caption", "unit", "file", "drive"};

// A command's arguments once the line is taken out.
struct Arguments {
    LineOptions line;
    bool json = false;
    int from = 1;
    int to = 247;
    QStringList files;
};

bool takeRange(QStringList* rest, const QString& option, int* value, QString* error) {
    const int i = rest->indexOf(option);
    if (i < 0)
        return true;
    bool ok = false;
    const int v = rest->value(i + 1).toInt(&ok);
    if (!ok || v < 1 || v > 247) {
        *error = QStringLiteral("Неверное значение %1 \"%2\" (допустимо: 1..247).")
                     .arg(option, rest->value(i + 1));
        return false;
    }
    *value = v;
    rest->remove(i, 2);
    return true;
}

bool parseArguments(const QString& command, const QStringList& arguments, Arguments* a,
                    QString* error) {
    const bool scan = command == QLatin1String("scan");
    QStringList rest;
    if (!LineOptions::parse(arguments, &a->line, &rest, error, !scan))
        return false;
    a->json = rest.removeAll(QStringLiteral("--json")) > 0;
    if (scan) {
        if (!takeRange(&rest, QStringLiteral("--from"), &a->from, error) ||
            !takeRange(&rest, QStringLiteral("--to"), &a->to, error))
            return false;
        if (a->from > a->to) {
            *error = QStringLiteral("--from больше --to.");
            return false;
        }
    }
    for (const QString& r : std::as_const(rest)) {
        if (r.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("Неизвестный параметр \"%1\".").arg(r);
            return false;
        }
    }
    a->files = rest;
    const int wanted = scan ? 0 : 1;
    if (a->files.size() != wanted) {
        *error = scan ? QStringLiteral("Команда scan не принимает файлов.")
                      : QStringLiteral("Нужен ровно один файл схемы.");
        return false;
    }
    return true;
}

// The rows that differ between the schema's editor and a document read from the drive.
int printDifferences(SchemaEditor& editor, std::unique_ptr<SchemaDocument> drive, RowWriter& writer,
                     DriveSession& session) {
    const DisplayUnits& units = editor.displayUnits();
    CompareSide side;
    if (side.adopt(std::move(drive), 0, units.speedIndex, units.angleIndex) !=
        CompareSide::Status::Ok) {
        session.report(QStringLiteral("Прочитанные из ПЧ параметры не удалось сравнить."));
        return -1;
    }
    const RegisterMap* map = &session.workspace().registerMap();
    side.setRegisterMap(map);
    int differences = 0;
    for (const CompareModel::Row& row :
         CompareModel::compare(CompareSide::entriesOfWindow(editor, map), side.entries())) {
        if (!row.differs)
            continue;
        ++differences;
        writer.write({row.name, row.caption, row.unit, row.valueA, row.valueB});
    }
    return differences;
}

// Reads every parameter back from the drive and prints the rows that differ from the schema;
// the number of them, or -1 (reported) when the drive could not be read or compared.
int readAndPrintDifferences(DriveSession& session, QTextStream& out, bool json,
                            const QString& incompleteText) {
    std::unique_ptr<SchemaDocument> drive = session.readDrive();
    if (!drive) {
        session.report(incompleteText);
        return -1;
    }
    RowWriter writer(out, compareKeys, json);
    const int differences =
        printDifferences(*session.workspace().editor(), std::move(drive), writer, session);
    out.flush();
    return differences;
}

// Refuses a schema file that is missing, no regular file or too large, before anything
// else (the line included) is touched.
bool fileRefused(const QString& path, DriveSession& session) {
    const QString problem = SchemaFileCheck::problem(path);
    if (!problem.isEmpty()) {
        session.report(problem);
        return true;
    }
    return false;
}

// Why a backup could not be written to this path; empty when it can. Found out before the
// drive is asked anything, not after the whole drive was read.
QString targetProblem(const QString& path) {
    const QFileInfo target(path);
    const auto refused = [&path](const QString& why) {
        return QStringLiteral("Схема не может быть записана в \"%1\": %2.").arg(path, why);
    };
    if (target.isDir())
        return refused(QStringLiteral("это папка"));
    if (target.exists() && !target.isFile())
        return refused(QStringLiteral("это не обычный файл"));
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        return refused(QStringLiteral("папка \"%1\" не существует").arg(target.absolutePath()));
    if (!folder.isDir())
        return refused(QStringLiteral("\"%1\" не папка").arg(target.absolutePath()));
    if (!folder.isWritable())
        return refused(
            QStringLiteral("нет права записи в папку \"%1\"").arg(target.absolutePath()));
    if (target.exists() && !target.isWritable())
        return refused(QStringLiteral("нет права записи в файл"));
    return {};
}

int runBackup(const Arguments& a, QTextStream& /*out*/, QTextStream& err, bool terminal) {
    const QString path = a.files.first();
    const QString problem = targetProblem(path);
    if (!problem.isEmpty()) {
        err << "torvane: " << problem << Qt::endl;
        return DriveCommand::Failure;
    }
    // The probe stays until the end: its line stays open, and the session's link joins it
    // instead of opening the port a second time. The session takes the probe's register map
    // and its identification rather than reading either again.
    DriveProbe probe(a.line);
    QString error;
    if (!probe.open(&error)) {
        err << "torvane: " << error << Qt::endl;
        return DriveCommand::Failure;
    }
    const DriveProbe::Identity identity =
        probe.identify(a.line.settings.slaveAddress, IdentifyTries);
    if (!identity.answered) {
        if (identity.interrupted) {
            err << QStringLiteral("torvane: Команда прервана (сигнал %1).")
                       .arg(ConsoleInterrupt::current()->signalNumber())
                << Qt::endl;
        } else if (!identity.failure.isEmpty()) {
            // As the window would say it, its line breaks kept.
            QString text = identity.failure;
            text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace('\r', '\n');
            err << "torvane: " << text << Qt::endl;
        } else {
            err << QStringLiteral("torvane: ПЧ не отвечает (адрес %1).")
                       .arg(a.line.settings.slaveAddress)
                << Qt::endl;
        }
        return DriveCommand::Failure;
    }
    if (identity.type == SchemaType::Unknown || identity.powerSize == 0) {
        err << QStringLiteral("torvane: неизвестные тип или типоразмер ПЧ: \"%1\".")
                   .arg(identity.text)
            << Qt::endl;
        return DriveCommand::Failure;
    }
    DriveSession session(a.line, err, terminal);
    if (!session.openNew(identity.type, identity.powerSize, &probe.registerMap()) ||
        !session.connect(identity.text) || !session.receiveAll())
        return DriveCommand::Failure;
    if (!session.workspace().document().save(path, &error)) {
        session.report(QStringLiteral("Схема не записана в \"%1\": %2").arg(path, error));
        return DriveCommand::Failure;
    }
    return DriveCommand::Done;
}

int runCompare(const Arguments& a, QTextStream& out, QTextStream& err, bool terminal) {
    const QString path = a.files.first();
    DriveSession session(a.line, err, terminal);
    if (fileRefused(path, session) || !session.openFile(path) || !session.connect())
        return DriveCommand::Failure;
    const int differences = readAndPrintDifferences(
        session, out, a.json, QStringLiteral("Параметры ПЧ прочитаны не полностью."));
    if (differences < 0)
        return DriveCommand::Failure;
    return differences ? DriveCommand::Different : DriveCommand::Done;
}

int runRestore(const Arguments& a, QTextStream& out, QTextStream& err, bool terminal) {
    const QString path = a.files.first();
    DriveSession session(a.line, err, terminal);
    if (fileRefused(path, session) || !session.openFile(path))
        return DriveCommand::Failure;
    QString password;
    QString error;
    if (!ConsolePassword::read(err, &password, &error)) {
        session.report(error);
        return DriveCommand::Failure;
    }
    const AccessLevel level = ConsolePassword::levelOf(password);
    if (level == AccessLevel::Basic) {
        session.report(QStringLiteral("Неверный пароль."));
        return DriveCommand::Failure;
    }
    // A drive of another type or size refuses the link here, before anything is written.
    if (!session.connect() || !session.transmitAll(level))
        return DriveCommand::Failure;
    const int differences = readAndPrintDifferences(
        session, out, a.json, QStringLiteral("Параметры ПЧ после записи прочитаны не полностью."));
    if (differences < 0)
        return DriveCommand::Failure;
    if (differences > 0) {
        session.report(QStringLiteral("После записи ПЧ отличается от схемы в %1 параметрах.")
                           .arg(differences));
    }
    // A value that was refused is a file that could not be restored, not a drive that reads
    // back otherwise.
    const QStringList refused = session.refusedValues();
    if (!refused.isEmpty()) {
        session.report(QStringLiteral("Схема записана не полностью: %1 значений не подходят к "
                                      "ПЧ (тип, типоразмер или пределы).")
                           .arg(refused.size()));
        return DriveCommand::Failure;
    }
    return differences > 0 ? DriveCommand::Different : DriveCommand::Done;
}

int runScan(const Arguments& a, QTextStream& out, QTextStream& err, bool terminal) {
    a.line.applyDevice();
    LineScanner scanner;
    RowWriter writer(out, {"address", "type", "size", "firmware"}, a.json);
    QEventLoop loop;
    QString failure;
    QObject::connect(&scanner, &LineScanner::addressReached, &loop, [&](int address) {
        if (terminal) {
            err << QStringLiteral("\r\x1b[KАдрес %1").arg(address);
            err.flush();
        }
    });
    QObject::connect(
        &scanner, &LineScanner::driveFound, &loop, [&](const LineScanner::Found& found) {
            const DriveProbe::Identity& id = found.identity;
            const QString type =
                id.type == SchemaType::Unknown ? id.text.left(3) : SchemaTypes::shortName(id.type);
            const QString size = id.powerSize ? SchemaTypes::powerSizeText(id.type, id.powerSize)
                                              : id.text.mid(4, 3);
            writer.write({QString::number(found.address), type, size, id.firmware});
            out.flush();
        });
    QObject::connect(&scanner, &LineScanner::finished, &loop,
                     [&](LineScanner::End end, const QString& message) {
                         if (end == LineScanner::End::PortFailed)
                             failure = message;
                         loop.quit();
                     });
    LineScanner::Range range;
    range.from = a.from;
    range.to = a.to;
    range.timeoutMs = a.line.settings.timeout;
    range.tries = 1;
    scanner.start(a.line.settings, range);
    // finished() may already have come from start() itself.
    if (scanner.isRunning())
        loop.exec();
    if (terminal)
        err << "\r\x1b[K";
    if (!failure.isEmpty()) {
        err << "torvane: " << failure << Qt::endl;
        return DriveCommand::Failure;
    }
    if (scanner.found().isEmpty()) {
        err << QStringLiteral("torvane: ни один ПЧ не ответил по адресам %1..%2.")
                   .arg(a.from)
                   .arg(a.to)
            << Qt::endl;
        return DriveCommand::Failure;
    }
    return DriveCommand::Done;
}

using Runner = int (*)(const Arguments&, QTextStream&, QTextStream&, bool);
const struct {
    const char* name;
    Runner run;
} runners[] = {
    {"backup", runBackup},
    {"restore", runRestore},
    {"compare", runCompare},
    {"scan", runScan},
};

} // namespace

namespace DriveCommand {

bool isDriveCommand(const QStringList& arguments) {
    return !arguments.isEmpty() && (findCommand(arguments.first()) || isHelp(arguments.first()));
}

QString helpText(const QString& command) {
    QString text;
    const CommandInfo* only = findCommand(command);
    if (!only)
        text += QStringLiteral("Команды без окна (для сценариев):\n\n");
    for (const CommandInfo& c : commands) {
        if (only && only != &c)
            continue;
        text +=
            QStringLiteral("%1\n%2\n\n").arg(QLatin1String(c.synopsis), QString::fromUtf8(c.what));
    }
    if (!only)
        text += CompareCommand::usageText() + QStringLiteral("\n  Сравнивает две схемы.\n\n");
    text += QStringLiteral("LINE:\n") + LineOptions::helpText();
    text += QStringLiteral("\n--json: по объекту JSON на строку вместо полей через табуляцию.\n"
                           "Коды выхода: 0 — готово / совпадает, 1 — различия (compare) или "
                           "несовпадение после записи (restore), 2 — ошибка (причина в stderr): "
                           "нет ответа, неверный файл или пароль, значение, не подходящее к ПЧ, "
                           "сбой или прерывание передачи, не записанный stdout.\n");
    return text;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err, bool terminal) {
    const QString command = arguments.value(0);
    if (isHelp(command)) {
        out << helpText(arguments.value(1));
        out.flush();
        return Done;
    }
    const QStringList rest = arguments.mid(1);
    if (rest.contains(QStringLiteral("--help")) || rest.contains(QStringLiteral("-h"))) {
        out << helpText(command);
        out.flush();
        return Done;
    }
    Arguments a;
    QString error;
    if (!parseArguments(command, rest, &a, &error)) {
        err << "torvane: " << error << Qt::endl
            << QStringLiteral("Подробнее: torvane %1 --help").arg(command) << Qt::endl;
        return Failure;
    }
    // From here on a signal ends a transfer after the request on the line, not the process.
    const ConsoleInterrupt interrupt;
    for (const auto& r : runners) {
        if (command == QLatin1String(r.name))
            return r.run(a, out, err, terminal);
    }
    return Failure;
}

} // namespace DriveCommand
