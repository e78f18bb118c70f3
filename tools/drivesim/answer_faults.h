#pragma once

// Faults of the line's answers as a whole, from the command line: a busy gateway or a drive slow
// after a trip that answers now and then late, an adapter or gateway that sends answers twice.
// Answers keep their order: a late one holds up those behind it.
class AnswerFaults {
public:
    // What happens to the next answer.
    struct Plan {
        int extraDelayMs = 0;
        int repeatAfterMs = -1; // the same answer again this long after it; -1: once
    };

    int lateEvery = 0; // every N-th answer late; 0: none
    int lateMs = 0;
    int duplicateMs = -1; // every answer twice, this far apart; -1: once

    bool any() const { return (lateEvery > 0 && lateMs > 0) || duplicateMs >= 0; }
    Plan next();

private:
    int m_answers = 0;
};
