#pragma once

// Counts the listeners of one binding that have not yet delivered their first snapshot (or
// failed). Each listener answers once; the gate fires `allAnswered` when the last one did.

#include <QObject>
#include <QPointer>

class FirstSnapshotGate : public QObject {
    Q_OBJECT
public:
    explicit FirstSnapshotGate(QObject* parent = nullptr) : QObject(parent) {}

    // A listener that will answer later.
    void expectOne() { ++_pending; }
    void answerOne()
    {
        if (_pending > 0 && --_pending == 0)
            emit allAnswered();
    }
    bool done() const { return _pending == 0; }

signals:
    void allAnswered();

private:
    int _pending = 0;
};

// The first-snapshot answer of one listener: fulfilled once, by its first snapshot or error.
class FirstAnswer {
public:
    explicit FirstAnswer(FirstSnapshotGate* gate) : _gate(gate) {}
    void fulfil()
    {
        if (_gate && !_fulfilled) {
            _fulfilled = true;
            _gate->answerOne();
        }
    }

private:
    QPointer<FirstSnapshotGate> _gate;
    bool _fulfilled = false;
};
