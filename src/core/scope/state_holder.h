#pragma once

#include <utility>

#include <QObject>

namespace orv {

// Base of every state holder: widgets connect to changed() and read state.
class StateHolder : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void changed();
};

// A holder of an immutable state value: the value is replaced whole, never
// changed in place, and changed() follows every replacement.
template <class State> class Notifier : public StateHolder {
public:
    explicit Notifier(State initial = State{}, QObject* parent = nullptr)
        : StateHolder(parent), m_state(std::move(initial)) {}

    const State& state() const { return m_state; }

protected:
    void setState(State next) {
        m_state = std::move(next);
        emit changed();
    }
    // Takes the state out to change it and publish it with setState: a
    // value no reader shares is then changed in place, not copied. Nothing
    // is published in between.
    State takeState() { return std::exchange(m_state, State{}); }

private:
    State m_state;
};

} // namespace orv
