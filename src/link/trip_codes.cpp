#include "trip_codes.h"

namespace {
struct TripCode {
    int code;
    const char* text;
};

const TripCode tripCodes[] = {
    {1, "O#####"},  {2, "X#####"},  {3, "W#####"},  {4, "###C##"},  {5, "###P##"},
    {6, "###M##"},  {7, "###A##"},  {8, "###N##"},  {9, "###S##"},  {10, "###U##"},
    {11, "###F##"}, {12, "####T#"}, {13, "#L####"}, {14, "#H####"}, {15, "#R####"},
    {17, "##E###"}, {18, "##D###"}, {19, "####Q#"}, {20, "####I#"},
};
} // namespace

QString tripCodeText(int code) {
    for (const TripCode& t : tripCodes) {
        if (t.code == code)
            return QString::fromLatin1(t.text);
    }
    return QStringLiteral("######");
}
