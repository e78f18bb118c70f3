#pragma once

// The twelve text columns shared by the parameter tree and the monitored-values tree.
enum TreeColumn : int {
    clnType = 0,        // value type 0..7 (hidden)
    clnName = 1,        // caption
    clnValue = 2,       // value in display units
    clnUnit = 3,        // unit in display units
    clnRange = 4,       // range text (main tree only)
    clnDefault = 5,     // default in display units (main tree only)
    clnEdited = 6,      // edited mark "1" or "0" (main tree only)
    clnItems = 7,       // choices of types 2 and 5, one per line (hidden)
    clnXMLName = 8,     // element name, the row's key (hidden)
    clnDescription = 9, // description (main tree only)
    clnScale = 10,      // display factor: display value = stored value x factor (hidden)
    clnAccess = 11,     // access code (hidden)
    TreeColumnCount = 12
};

enum class TreeKind { Main, Monitor };

// Where a value committed into a row comes from: an edit in the tree, or the program (a value
// the drive sent, a diagram refresh).
enum class CommitFrom { Program, User };
