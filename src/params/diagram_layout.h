#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include "core/schema_types.h"

// Where the parameter blocks of the diagram stand and how each schema type places them. The data
// is the layout file the chart generator draws the units of every chart around; the program
// carries it as a resource, so page and charts always agree on every block's rectangle.
namespace DiagramLayout {

struct Block {
    int number = 0;
    QRect form;             // where the form holds the block, before a type moves it
    int captionWidth = 60;  // of its property list
    int expandedHeight = 0; // 0: depends on the type (heights below)
};

// Expanded heights that depend on the schema type.
struct TypeHeight {
    int block = 0;
    SchemaType type = SchemaType::Unknown;
    int height = 0;
};

struct Move {
    int block = 0;
    QPoint point;
    bool shift = false; // point is a shift from the form position, not a place
};

struct TypeLayout {
    SchemaType type = SchemaType::Unknown;
    QString chart;
    QList<Move> moves;
    QList<int> hidden;
};

struct Data {
    QList<Block> blocks;
    QList<TypeHeight> heights;
    QList<TypeLayout> types;
    QStringList errors; // lines that could not be read, with their numbers
};

// Reads layout text; a line that cannot be read is reported in errors and left out.
Data parse(const QString& text);
// The program's layout, read once.
const Data& data();

// Block n's geometry; nullptr when the layout has none.
const Block* block(int number);
// The layout of a schema type; nullptr for types without one (the empty chart).
const TypeLayout* typeLayout(SchemaType type);
// The chart file of a schema type.
QString chartFile(SchemaType type);
// Height of an expanded block; blocks whose height depends on the type keep currentHeight for
// types that do not name one.
int expandedHeight(int block, SchemaType type, int currentHeight);

} // namespace DiagramLayout
