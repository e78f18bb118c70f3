#include "params/diagram_layout.h"

#include <QFile>
#include <QRegularExpression>

// The resource lives in a static library: it is registered on first use.
static void registerLayoutResource() {
    Q_INIT_RESOURCE(diagram_layout);
}

namespace DiagramLayout {

namespace {

QList<int> integers(const QString& cell, bool* ok) {
    QList<int> values;
    *ok = true;
    for (const QString& word : cell.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool one = false;
        values << word.toInt(&one);
        *ok = *ok && one;
    }
    return values;
}

// "n:left,top" or "n:+dx,-dy".
bool readMove(const QString& word, Move* move) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+):([+-]?)(\\d+),([+-]?)(\\d+)$"));
    const QRegularExpressionMatch m = pattern.match(word);
    if (!m.hasMatch())
        return false;
    const bool shiftX = !m.captured(2).isEmpty();
    if (shiftX != !m.captured(4).isEmpty())
        return false; // a place and a shift mixed in one move
    const int x = m.captured(3).toInt() * (m.captured(2) == QLatin1String("-") ? -1 : 1);
    const int y = m.captured(5).toInt() * (m.captured(4) == QLatin1String("-") ? -1 : 1);
    *move = Move{m.captured(1).toInt(), QPoint(x, y), shiftX};
    return true;
}

bool readLine(const QStringList& cells, Data* data) {
    const QString& kind = cells.at(0);
    bool ok = false;
    if (kind == QLatin1String("block") && cells.size() == 5) {
        const QList<int> rect = integers(cells.at(2), &ok);
        Block b;
        b.number = cells.at(1).toInt();
        bool okCaption = false;
        bool okHeight = false;
        b.captionWidth = cells.at(3).toInt(&okCaption);
        b.expandedHeight = cells.at(4).toInt(&okHeight);
        if (!ok || !okCaption || !okHeight || rect.size() != 4 || b.number < 1)
            return false;
        b.form = QRect(rect.at(0), rect.at(1), rect.at(2), rect.at(3));
        data->blocks << b;
        return true;
    }
    if (kind == QLatin1String("height") && cells.size() == 4) {
        const QList<int> v = integers(cells.mid(1).join(QLatin1Char(' ')), &ok);
        if (!ok || v.size() != 3 || SchemaTypes::fromCode(v.at(1)) == SchemaType::Unknown)
            return false;
        data->heights << TypeHeight{v.at(0), SchemaTypes::fromCode(v.at(1)), v.at(2)};
        return true;
    }
    if (kind == QLatin1String("type") && cells.size() == 5) {
        TypeLayout t;
        t.type = SchemaTypes::fromCode(cells.at(1).toInt(&ok));
        t.chart = cells.at(2);
        if (!ok || t.type == SchemaType::Unknown || t.chart.isEmpty())
            return false;
        for (const QString& word : cells.at(3).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            Move m;
            if (!readMove(word, &m))
                return false;
            t.moves << m;
        }
        t.hidden = integers(cells.at(4), &ok);
        if (!ok)
            return false;
        data->types << t;
        return true;
    }
    return false;
}

} // namespace

Data parse(const QString& text) {
    Data data;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList cells = line.split(QLatin1Char('|'));
        for (QString& cell : cells)
            cell = cell.simplified();
        if (!readLine(cells, &data))
            data.errors << QStringLiteral("%1: %2").arg(i + 1).arg(line);
    }
    return data;
}

const Data& data() {
    static const Data loaded = [] {
        registerLayoutResource();
        QFile file(QStringLiteral(":/diagram/layout.txt"));
        if (!file.open(QIODevice::ReadOnly)) {
            Data none;
            none.errors << QStringLiteral("the layout resource is missing");
            return none;
        }
        return parse(QString::fromUtf8(file.readAll()));
    }();
    return loaded;
}

const Block* block(int number) {
    for (const Block& b : data().blocks) {
        if (b.number == number)
            return &b;
    }
    return nullptr;
}

const TypeLayout* typeLayout(SchemaType type) {
    for (const TypeLayout& t : data().types) {
        if (t.type == type)
            return &t;
    }
    return nullptr;
}

QString chartFile(SchemaType type) {
    const TypeLayout* t = typeLayout(type);
    return t ? t->chart : QStringLiteral("Chart_Empty.flc");
}

int expandedHeight(int number, SchemaType type, int currentHeight) {
    const Block* b = block(number);
    if (!b)
        return currentHeight;
    if (b->expandedHeight > 0)
        return b->expandedHeight;
    for (const TypeHeight& h : data().heights) {
        if (h.block == number && h.type == type)
            return h.height;
    }
    return currentHeight;
}

} // namespace DiagramLayout
