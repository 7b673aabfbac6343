/*
 * Keeps one process-wide flag that goes up once and signals only that first change.
 */
#include "core/grpc/update_gate.h"

namespace orv {

UpdateGate& UpdateGate::instance() {
    static UpdateGate gate;
    return gate;
}

void UpdateGate::requireUpdate() {
    if (m_updateRequired)
        return;
    m_updateRequired = true;
    emit updateRequiredChanged(true);
}

} // namespace orv
