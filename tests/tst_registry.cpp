/*
 * Checks that a registry hands back one object per name until its scope ends: a repeated get()
 * skips the factory, endSession() makes the next session get() build a new object, and process
 * entries outlive it.
 */
#include "core/registry/registry.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class Holder : public QObject
{
    Q_OBJECT
public:
    int value = 0;
};

class RegistryTest : public QObject
{
    Q_OBJECT
private slots:
    void sessionEntriesAreFreshAfterEndSession()
    {
        Registry registry;
        int made = 0;
        auto factory = [&] {
            ++made;
            return new Holder;
        };
        Holder *first = registry.get<Holder>("holderProvider", Registry::Scope::Session, factory);
        first->value = 42;
        QCOMPARE(registry.get<Holder>("holderProvider", Registry::Scope::Session, factory), first);
        QCOMPARE(made, 1);

        // A QPointer turns null when its object is destroyed, so the old holder can be watched
        // without reading freed memory.
        QPointer<Holder> old(first);
        QSignalSpy ended(&registry, &Registry::sessionEnded);
        registry.endSession();
        QCOMPARE(ended.count(), 1);
        QCOMPARE(registry.sessionGeneration(), quint64(1));

        Holder *second = registry.get<Holder>("holderProvider", Registry::Scope::Session, factory);
        QCOMPARE(made, 2);
        QCOMPARE(second->value, 0);
        // Deletion may come later than endSession(), so this runs the event loop and retries until
        // the pointer clears.
        QTRY_VERIFY(old.isNull());
    }

    void processEntriesSurviveEndSession()
    {
        Registry registry;
        Holder *monitor = registry.get<Holder>("monitorProvider", Registry::Scope::Process, [] { return new Holder; });
        registry.endSession();
        QCOMPARE(registry.get<Holder>("monitorProvider", Registry::Scope::Process, [] { return new Holder; }), monitor);
    }
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "tst_registry.moc"
