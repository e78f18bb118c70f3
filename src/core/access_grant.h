#pragma once

#include "core/access_level.h"

// The access level granted to the user. The program keeps one, the main window's; every schema
// window, its editor, diagram and drive link read it there when a rule needs it, so there is no
// copy to fall behind. An editor or a link made on its own (compare, scripts, tests) keeps a
// grant of its own.
class AccessGrant {
public:
    AccessLevel level() const { return m_level; }
    void setLevel(AccessLevel level) { m_level = level; }

private:
    AccessLevel m_level = AccessLevel::Basic;
};
