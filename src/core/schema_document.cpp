#include "schema_document.h"

#include "document_encoding.h"
#include "number_text.h"
#include "xml_nesting.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <cerrno>
#include <cmath>
#include <cstring>

bool SchemaDocument::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return loadData(file.readAll(), error);
}

bool SchemaDocument::loadData(const QByteArray& data, QString* error) {
    if (!XmlNesting::withinBound(data, XmlNesting::MaxDepth, error))
        return false;
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(data, false, &message, &line, &column)) {
        if (error)
            *error = QStringLiteral("строка %1, позиция %2: %3").arg(line).arg(column).arg(message);
        return false;
    }
    const QDomElement body = doc.documentElement().firstChildElement();
    if (body.isNull()) {
        if (error)
            *error = QStringLiteral("в документе нет тела схемы");
        return false;
    }
    m_doc = doc;
    m_body = body;
    rebuildIndex();
    return true;
}

bool SchemaDocument::copyFrom(const SchemaDocument& other) {
    if (other.isNull())
        return false;
    m_doc = other.m_doc.cloneNode(true).toDocument();
    m_body = m_doc.documentElement().firstChildElement();
    rebuildIndex();
    return true;
}

void SchemaDocument::rebuildIndex() {
    m_index.clear();
    for (QDomElement e = m_body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString name = e.tagName();
        if (!m_index.contains(name))
            m_index.insert(name, e);
    }
}

namespace {

const QString utf8 = QStringLiteral("UTF-8");

QDomProcessingInstruction xmlDeclaration(const QDomDocument& doc) {
    const QDomNode first = doc.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        return first.toProcessingInstruction();
    return QDomProcessingInstruction();
}

} // namespace

QString SchemaDocument::declaredEncoding() const {
    const QDomProcessingInstruction declaration = xmlDeclaration(m_doc);
    const QString name =
        declaration.isNull() ? QString() : DocumentEncoding::fromDeclaration(declaration.data());
    return name.isEmpty() ? utf8 : name;
}

QByteArray SchemaDocument::toBytes(QString* encoding) {
    QDomProcessingInstruction declaration = xmlDeclaration(m_doc);
    if (declaration.isNull()) {
        if (encoding)
            *encoding = utf8;
        return m_doc.toByteArray(1);
    }
    const QString declared = declaredEncoding();
    const QString data = declaration.data();
    // Qt's writer complains of every encoding but Unicode and Latin-1 although it only makes
    // text here: it writes under a UTF-8 declaration, and the declared one goes back in below.
    const QString placeholder = DocumentEncoding::withEncoding(data, utf8);
    declaration.setData(placeholder);
    const QString text = m_doc.toString(1);
    declaration.setData(data);
    const QString written = QStringLiteral("<?xml %1?>").arg(placeholder);
    const auto declaring = [&](const QString& declarationData) {
        QString out = text;
        if (out.startsWith(written))
            out.replace(0, written.size(), QStringLiteral("<?xml %1?>").arg(declarationData));
        return out;
    };
    if (std::optional<QByteArray> bytes = DocumentEncoding::encode(declaring(data), declared)) {
        if (encoding)
            *encoding = declared;
        return *bytes;
    }
    // The declared encoding cannot hold the text (Cyrillic in a Latin-1 file, an encoding Qt
    // does not know): UTF-8 holds everything, and the document now says so too.
    declaration.setData(placeholder);
    if (encoding)
        *encoding = utf8;
    return declaring(placeholder).toUtf8();
}

namespace {

// Why a write failed, in words a user acts on. A short write (a full disk, a file size limit)
// leaves the file's own text at "Unknown error": the system's error number says more.
QString writeFailureText(const QFileDevice& file, int error) {
    static const struct {
        int error;
        const char* text;
    } known[] = {
        {ENOSPC, "на диске нет места"},
#ifdef EDQUOT
        {EDQUOT, "превышена дисковая квота"},
#endif
        {EFBIG, "файл больше, чем разрешено"},
        {EACCES, "нет доступа"},
        {EROFS, "файловая система только для чтения"},
        {EIO, "ошибка ввода-вывода"},
    };
    for (const auto& k : known) {
        if (k.error == error)
            return QString::fromUtf8(k.text);
    }
    if (file.error() != QFileDevice::NoError &&
        file.errorString() != QLatin1String("Unknown error"))
        return file.errorString();
    return error ? QString::fromLocal8Bit(std::strerror(error)) : file.errorString();
}

} // namespace

bool SchemaDocument::write(const QString& path, QString* error) {
    QSaveFile file(path);
    // Unbuffered, so that a full disk fails the write itself: a failed flush inside commit()
    // goes unnoticed and would put an empty file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray bytes = toBytes();
    errno = 0;
    const bool written = file.write(bytes) == bytes.size();
    const int writeError = errno;
    if (!written || !file.commit()) {
        if (error)
            *error = writeFailureText(file, writeError ? writeError : errno);
        file.cancelWriting();
        return false;
    }
    return true;
}

bool SchemaDocument::save(const QString& path, QString* error) {
    setValue(QStringLiteral("ModifyDate"), dateTimeText(QDateTime::currentDateTime()));
    setValue(QStringLiteral("Name"), QFileInfo(path).fileName());
    return write(path, error);
}

bool SchemaDocument::isValidName(const QString& name) {
    if (name.isEmpty())
        return false;
    const QChar first = name.front();
    if (!first.isLetter() && first != QLatin1Char('_'))
        return false;
    for (QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-') &&
            c != QLatin1Char('.'))
            return false;
    }
    return true;
}

QDomElement SchemaDocument::ensureElement(const QString& name) {
    QDomElement e = m_index.value(name);
    if (!e.isNull() || m_body.isNull() || !isValidName(name))
        return e;
    e = m_doc.createElement(name);
    m_body.appendChild(e);
    m_index.insert(name, e);
    return e;
}

QString SchemaDocument::value(const QString& name) const {
    const QDomElement e = m_index.value(name);
    if (e.isNull())
        return QString();
    QString text;
    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText() || n.isCDATASection())
            text += n.nodeValue();
        else if (n.isElement())
            return QString(); // not a value element
    }
    return text;
}

double SchemaDocument::number(const QString& name, bool* ok) const {
    bool converted = false;
    const double v = NumberText::toNumber(value(name), &converted);
    if (ok)
        *ok = converted;
    return converted ? v : 0.0;
}

int SchemaDocument::integer(const QString& name) const {
    // Text such as "1e300" or "nan" must not reach an int conversion unchecked.
    return NumberText::saturatedInt(number(name));
}

void SchemaDocument::setValue(const QString& name, const QString& text) {
    QDomElement e = ensureElement(name);
    if (e.isNull())
        return;
    // Replace the whole content by one text node.
    while (!e.firstChild().isNull())
        e.removeChild(e.firstChild());
    if (!text.isEmpty())
        e.appendChild(m_doc.createTextNode(text));
}

void SchemaDocument::setNumber(const QString& name, double value) {
    setValue(name, NumberText::fromNumber(value));
}

void SchemaDocument::setInteger(const QString& name, int value) {
    setValue(name, QString::number(value));
}

bool SchemaDocument::applyNodesMaxList(const QDomDocument& nodes, int powerSize, QString* error) {
    const int type = schemaTypeCode();
    QDomElement typeElement = nodes.documentElement().firstChildElement();
    for (int i = 1; i < type && !typeElement.isNull(); ++i)
        typeElement = typeElement.nextSiblingElement();
    QDomElement sizeElement =
        typeElement.isNull() ? QDomElement() : typeElement.firstChildElement();
    for (int i = 1; i < powerSize && !sizeElement.isNull(); ++i)
        sizeElement = sizeElement.nextSiblingElement();
    if (type < 1 || powerSize < 1 || sizeElement.isNull()) {
        if (error) {
            *error = QStringLiteral("в NodesMaxList нет данных для типа %1, типоразмера %2")
                         .arg(type)
                         .arg(powerSize);
        }
        return false;
    }
    for (QDomElement entry = sizeElement.firstChildElement(); !entry.isNull();
         entry = entry.nextSiblingElement()) {
        const QString base = entry.attribute(QStringLiteral("name"));
        const QString max = entry.attribute(QStringLiteral("Max"));
        const QString def = entry.attribute(QStringLiteral("Def"));
        for (int set = 1; set <= 4; ++set) {
            const QString name = base + QString::number(set);
            QDomElement e = ensureElement(name);
            if (e.isNull())
                continue;
            e.setAttribute(QStringLiteral("Max"), max);
            e.setAttribute(QStringLiteral("Def"), def);
            setValue(name, def);
        }
    }
    return true;
}

QString SchemaDocument::dateTimeText(const QDateTime& moment) {
    const QLocale locale;
    // The long time format of some locales ends with the time zone; the file keeps only the
    // wall-clock time so that it reads back as a time.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t')).replace(QStringLiteral("  "), QStringLiteral(" "));
    return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), timeFormat.trimmed());
}
