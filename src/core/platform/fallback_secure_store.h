#pragma once

#include "core/platform/memory_secure_store.h"
#include "core/platform/secure_store.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>

class Clock;

// The desk's secure storage: the system keychain where one works on this machine, otherwise memory
// for this run only, so the cashier can still sign in (and signs in again after a restart).
//
// Nothing is written to find out. Until the keychain has shown that it works, by a write that
// succeeded or a read that found an entry, calls go to it one at a time; a read that finds nothing
// decides nothing (a Secret Service without a keyring answers reads "not found" but fails every
// write), so a start without a stored session only reads. The first failure before that point, or
// a call the keychain leaves unanswered for answerLimit of the clock (a locked keyring whose
// password prompt nobody answers), turns the store to memory for the rest of the run, with one
// warning in the log; that call and every later one are answered from memory, and a late answer of
// the keychain is dropped. Once the keychain has shown that it works, its failures reach the caller
// as SecureStoreError; a call it leaves unanswered still turns the store to memory, so no wait for
// the keychain ever lasts longer than the limit.
class FallbackSecureStore : public QObject, public SecureStore
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds answerLimit{10000};

    // clock: where the answer limit runs; the app clock unless one is given.
    explicit FallbackSecureStore(std::unique_ptr<SecureStore> keychain, Clock *clock = nullptr,
                                 QObject *parent = nullptr);
    ~FallbackSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    enum class Choice {
        Undecided,
        Keychain,
        Memory
    };
    Choice choice() const { return m_choice; }

signals:
    // A call made while the choice was open has ended (the next one may go).
    void callEnded();

private:
    enum class Operation {
        Read,
        Write,
        Remove
    };
    struct Request
    {
        Operation operation = Operation::Read;
        QString key;
        QString value;
    };

    QCoro::Task<std::optional<QString>> _perform(Request request);
    static QCoro::Task<std::optional<QString>> _apply(SecureStore *store, Request request);
    void _fallBack(const QString &reason);

    // Shared with the calls still running, so a call that outlives the store finds its keychain.
    std::shared_ptr<SecureStore> m_keychain;
    QPointer<Clock> m_clock;
    MemorySecureStore m_memory;
    Choice m_choice = Choice::Undecided;
    bool m_calling = false;
};
