#include "answer_faults.h"

AnswerFaults::Plan AnswerFaults::next() {
    ++m_answers;
    Plan plan;
    if (lateEvery > 0 && m_answers % lateEvery == 0)
        plan.extraDelayMs = lateMs;
    plan.repeatAfterMs = duplicateMs;
    return plan;
}
