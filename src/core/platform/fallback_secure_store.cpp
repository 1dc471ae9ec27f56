/*
 * Sends reads, writes and removals to a keychain until it proves unusable, then to a store in
 * memory. Each operation becomes a Request for _perform(); while the choice between the two stores
 * is open, calls go one at a time until an outcome settles it. A keychain call runs detached under
 * a time limit and reports through a KeychainCall, so a keychain that hangs cannot hold up its
 * caller for good.
 */
#include "core/platform/fallback_secure_store.h"

#include "core/async/guard.h"
#include "core/platform/app_clock.h"
#include "core/platform/clock.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSecureStore, "canteen.storage")

namespace {

// One call to the keychain: settled() once, when it has answered or when the answer limit has
// passed, whichever comes first.
class KeychainCall : public QObject
{
    Q_OBJECT
public:
    bool answered = false;
    bool overdue = false;
    std::optional<QString> value;
    std::exception_ptr failure;

    void answer()
    {
        // The waiter has already been released by the limit, so a late answer must not emit
        // settled() a second time.
        if (overdue)
            return;
        answered = true;
        emit settled();
    }
    void passLimit()
    {
        if (answered || overdue)
            return;
        overdue = true;
        emit settled();
    }

signals:
    void settled();
};

} // namespace

FallbackSecureStore::FallbackSecureStore(std::unique_ptr<SecureStore> keychain, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_keychain(std::move(keychain))
    , m_clock(clock ? clock : appClock())
{
}

FallbackSecureStore::~FallbackSecureStore() = default;

QCoro::Task<std::optional<QString>> FallbackSecureStore::read(QString key)
{
    Request request{Operation::Read, std::move(key), QString()};
    co_return co_await _perform(std::move(request));
}

QCoro::Task<> FallbackSecureStore::write(QString key, QString value)
{
    Request request{Operation::Write, std::move(key), std::move(value)};
    co_await _perform(std::move(request));
}

QCoro::Task<> FallbackSecureStore::remove(QString key)
{
    Request request{Operation::Remove, std::move(key), QString()};
    co_await _perform(std::move(request));
}

// A write or removal gives nullopt, as does a read that finds no entry. The store must outlive the
// wait; callKeychain() sees to that for the keychain.
QCoro::Task<std::optional<QString>> FallbackSecureStore::_apply(SecureStore *store, Request request)
{
    switch (request.operation) {
    case Operation::Read: co_return co_await store->read(request.key);
    case Operation::Write: co_await store->write(request.key, request.value); break;
    case Operation::Remove: co_await store->remove(request.key); break;
    }
    co_return std::nullopt;
}

namespace {

// Runs the call on the keychain and notes its answer. Keeps the keychain and the call alive for as
// long as the keychain takes, which may be longer than the store lives.
QCoro::Task<> callKeychain(std::shared_ptr<SecureStore> keychain, QCoro::Task<std::optional<QString>> running,
                           std::shared_ptr<KeychainCall> call)
{
    try {
        call->value = co_await std::move(running);
    } catch (...) {
        // Nobody awaits this task, so the error is kept for _perform() to judge instead of being
        // thrown.
        call->failure = std::current_exception();
    }
    keychain.reset();
    call->answer();
}

} // namespace

QCoro::Task<std::optional<QString>> FallbackSecureStore::_perform(Request request)
{
    // The waits below are for signals, not tasks: the guard is asked after each.
    const Guard run(this);
    // One callEnded() may wake several waiters. The first to go on sets m_calling again, so the
    // others must check once more and wait again if the choice is still open.
    while (m_choice == Choice::Undecided && m_calling) {
        co_await qCoro(this, &FallbackSecureStore::callEnded);
        if (!run.holds())
            throw SecureStoreError("the secure storage was closed");
    }
    if (m_choice == Choice::Memory)
        co_return co_await _apply(&m_memory, std::move(request));

    // Until the keychain has shown that it works, one call at a time.
    const bool deciding = m_choice == Choice::Undecided;
    if (deciding)
        m_calling = true;
    auto call = std::make_shared<KeychainCall>();
    // The timer is a child of the call and goes with it.
    ClockTimer *limit = m_clock ? m_clock->createTimer(call.get()) : nullptr;
    if (limit) {
        connect(limit, &ClockTimer::timeout, call.get(), &KeychainCall::passLimit);
        limit->start(answerLimit);
    }
    // The request is copied, not moved, because it is needed again if the call falls back to
    // memory.
    [[maybe_unused]] auto runner = callKeychain(m_keychain, _apply(m_keychain.get(), request), call);
    // The task starts at once and may have answered already; settled() would then be past and the
    // wait would never end.
    if (!call->answered)
        co_await qCoro(call.get(), &KeychainCall::settled);
    if (limit)
        limit->stop();
    // The store may have gone during the wait, so this comes before any member is touched.
    if (!run.holds())
        throw SecureStoreError("the secure storage was closed");

    bool toMemory = false;
    // A passed limit leads to memory even after the keychain was chosen, whereas an error does so
    // only while the choice is open.
    if (call->overdue) {
        _fallBack(QStringLiteral("the keychain did not answer within %1 s").arg(answerLimit.count() / 1000));
        toMemory = true;
    } else if (call->failure && m_choice == Choice::Undecided) {
        try {
            // Only a SecureStoreError speaks against the keychain. Any other exception leaves the
            // choice open and is raised to the caller further down.
            std::rethrow_exception(call->failure);
        } catch (const SecureStoreError &e) {
            _fallBack(QString::fromUtf8(e.what()));
            toMemory = true;
        } catch (...) {
        }
    } else if (!call->failure && m_choice == Choice::Undecided
               && (request.operation == Operation::Write || call->value)) {
        // A completed write or a value found proves that the keychain works. A removal, or a read
        // that finds nothing, proves neither way, so the next call decides.
        m_choice = Choice::Keychain;
    }
    if (deciding) {
        // Cleared before the signal, so that a waiter that wakes finds the way free.
        m_calling = false;
        emit callEnded();
    }
    if (toMemory)
        co_return co_await _apply(&m_memory, std::move(request));
    if (call->failure)
        std::rethrow_exception(call->failure);
    co_return call->value;
}

void FallbackSecureStore::_fallBack(const QString &reason)
{
    // Once the keychain is chosen calls may overlap, and several can pass the limit; only the
    // first logs the change.
    if (m_choice == Choice::Memory)
        return;
    qCWarning(lcSecureStore).noquote()
        << "no keychain works on this machine; the session is kept in memory for this run only:" << reason;
    m_choice = Choice::Memory;
}

#include "fallback_secure_store.moc"
