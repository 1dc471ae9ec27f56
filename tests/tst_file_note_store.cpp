#include "core/platform/file_note_store.h"
#include "core/storage/session_store.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>

namespace {

const char *const kWriterEnv = "CANTEEN_NOTE_WRITER";

using Kind = PendingPayment::Kind;

QString notesIn(const QTemporaryDir &dir)
{
    return dir.filePath(QStringLiteral("payment-notes.json"));
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList filesIn(const QTemporaryDir &dir)
{
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Starts this program as a desk that writes the notes at path (see writeNotesUntilKilled), once it
// has said something.
void startDesk(QProcess &desk, const QString &path, const QString &how)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kWriterEnv), path + u'|' + how);
    desk.setProcessEnvironment(env);
    desk.start(QCoreApplication::applicationFilePath(), QStringList{});
    QVERIFY(desk.waitForReadyRead(5000));
}

// A desk that notes payments until it is killed: one of its own at a time, each noted before the
// one before it goes; prints the number of each once it is on disk. With "hold-lock" it takes the
// lock of the notes and keeps it.
int writeNotesUntilKilled(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = qEnvironmentVariable(kWriterEnv).split(u'|');
    if (args.at(1) == QLatin1String("hold-lock")) {
        QLockFile lock(args.at(0) + QStringLiteral(".lock"));
        lock.lock();
        std::printf("locked\n");
        std::fflush(stdout);
        return app.exec();
    }
    FileNoteStore notes(args.at(0));
    SessionStore store(&notes, &notes);
    const qint64 first = args.at(1).toLongLong();
    for (qint64 i = first;; ++i) {
        QCoro::waitFor(store.rememberPayment(PendingPayment{i, i, Kind::Scan, i}));
        if (i > first)
            QCoro::waitFor(store.forgetPayment(i - 1, i - 1));
        std::printf("%lld\n", static_cast<long long>(i));
        std::fflush(stdout);
    }
}

} // namespace

class FileNoteStoreTest : public QObject
{
    Q_OBJECT
private slots:
    // Two desks of one account on one machine, each with its own store over the one file: each
    // write is made on the file as it is then, so neither loses the other's notes.
    void twoDesksKeepEachOthersNotes_data()
    {
        QTest::addColumn<bool>("secondForgets"); // the second desk's payment is settled meanwhile
        QTest::newRow("both note a payment") << false;
        QTest::newRow("one notes while the other's is settled") << true;
    }
    void twoDesksKeepEachOthersNotes()
    {
        QFETCH(bool, secondForgets);
        QTemporaryDir dir;
        FileNoteStore notesA(notesIn(dir));
        FileNoteStore notesB(notesIn(dir));
        SessionStore deskA(&notesA, &notesA);
        SessionStore deskB(&notesB, &notesB);
        QCoro::waitFor(deskA.rememberPayment(PendingPayment{40, 77, Kind::Scan, 1}));
        QCOMPARE(QCoro::waitFor(deskB.pendingPayments()).size(), 1); // each desk has read the notes
        QCoro::waitFor(deskB.rememberPayment(PendingPayment{41, 0, Kind::Scan, 2}));
        if (secondForgets)
            QCoro::waitFor(deskB.forgetPayment(41, 0));
        QCoro::waitFor(deskA.rememberPayment(PendingPayment{42, 80, Kind::Qrcode, 3}));

        QList<PendingPayment> expected{{40, 77, Kind::Scan, 1}, {41, 0, Kind::Scan, 2}, {42, 80, Kind::Qrcode, 3}};
        if (secondForgets)
            expected.removeAt(1);
        FileNoteStore fresh(notesIn(dir));
        QCOMPARE(QCoro::waitFor(SessionStore(&fresh, &fresh).pendingPayments()), expected);
        QCOMPARE(QCoro::waitFor(deskB.pendingPayments()), expected);
    }

    // Two desks writing at the same time, each in its own process: the note each saw on disk last
    // is still there when both have stopped.
    void twoDesksWritingAtOnce()
    {
        QTemporaryDir dir;
        const QString path = notesIn(dir);
        QProcess first;
        QProcess second;
        startDesk(first, path, QStringLiteral("1000000"));
        startDesk(second, path, QStringLiteral("2000000"));
        QTest::qWait(300);
        first.kill();
        second.kill();
        QVERIFY(first.waitForFinished(5000));
        QVERIFY(second.waitForFinished(5000));
        FileNoteStore notes(path);
        const QList<PendingPayment> left = QCoro::waitFor(SessionStore(&notes, &notes).pendingPayments());
        for (QProcess *desk : {&first, &second}) {
            const QList<QByteArray> written = desk->readAllStandardOutput().trimmed().split('\n');
            QVERIFY(written.size() > 1); // they wrote by turns
            const qint64 last = written.last().toLongLong();
            const bool kept = std::any_of(left.begin(), left.end(), [&](const PendingPayment &p) {
                return p.orderId == last || p.orderId == last + 1;
            });
            QVERIFY2(kept, qPrintable(QStringLiteral("%1 lost").arg(last)));
        }
    }

    // A note file that cannot be read is kept beside it as it was, what is pending is then not
    // known, and the notes are written again from there on.
    void unreadableFileIsSetAside_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut short") << "payment-notes.json" << QByteArray("{\"pending_payments\": \"40:77:sc");
        QTest::newRow("empty") << "payment-notes.json" << QByteArray();
        QTest::newRow("not an object") << "payment-notes.json" << QByteArray("[\"40:77:scan:6\"]");
        QTest::newRow("a value that is no text") << "payment-notes.json" << QByteArray("{\"pending_payments\": 40}");
        QTest::newRow("bytes of another file") << "payment-notes.json" << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
        QTest::newRow("the former INI file, broken")
            << "payment-notes.ini" << QByteArray("[General\npending_payments=\"40:7\n\x01\xff");
    }
    void unreadableFileIsSetAside()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString broken = dir.filePath(file);
        put(broken, bytes);
        FileNoteStore notes(notesIn(dir), dir.filePath(QStringLiteral("payment-notes.ini")));
        SessionStore desk(&notes, &notes);

        QCOMPARE(QCoro::waitFor(desk.pendingPayments()), QList<PendingPayment>());
        QVERIFY(QCoro::waitFor(desk.notesLost()));
        const QStringList aside = QDir(dir.path()).entryList({file + QStringLiteral(".unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(bytesOf(dir.filePath(aside.first())), bytes);

        // Written again; a desk started afresh reads the note, and still knows the notes were lost
        // until the cashier has checked.
        QCoro::waitFor(desk.rememberPayment(PendingPayment{40, 77, Kind::Scan, 6}));
        FileNoteStore again(notesIn(dir), dir.filePath(QStringLiteral("payment-notes.ini")));
        SessionStore restarted(&again, &again);
        QCOMPARE(QCoro::waitFor(restarted.pendingPayments()), (QList<PendingPayment>{{40, 77, Kind::Scan, 6}}));
        QVERIFY(QCoro::waitFor(restarted.notesLost()));
        QCoro::waitFor(restarted.notesChecked());
        QVERIFY(!QCoro::waitFor(desk.notesLost()));
        QCOMPARE(QCoro::waitFor(desk.pendingPayments()).size(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("payment-notes.ini"))));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.unreadable-*")}).size(), 1);
    }

    // Notes of the INI file the desk kept before are read, and taken over by the first write.
    void formerNotesAreTakenOver()
    {
        QTemporaryDir dir;
        const QString former = dir.filePath(QStringLiteral("payment-notes.ini"));
        {
            QSettings ini(former, QSettings::IniFormat);
            ini.setValue(QStringLiteral("pending_payments"), QStringLiteral("40:77:scan:6;41:80:qrcode:7"));
        }
        FileNoteStore notes(notesIn(dir), former);
        SessionStore desk(&notes, &notes);
        const QList<PendingPayment> before{{40, 77, Kind::Scan, 6}, {41, 80, Kind::Qrcode, 7}};
        QCOMPARE(QCoro::waitFor(desk.pendingPayments()), before);
        QVERIFY(!QCoro::waitFor(desk.notesLost()));
        QCoro::waitFor(desk.forgetPayment(41, 80));
        QVERIFY(!QFile::exists(former));
        FileNoteStore fresh(notesIn(dir), former);
        QCOMPARE(QCoro::waitFor(SessionStore(&fresh, &fresh).pendingPayments()),
                 (QList<PendingPayment>{{40, 77, Kind::Scan, 6}}));
    }

    // A lock file left by a desk killed while it wrote: taken over at once when it names a process
    // that is gone, and once it is stale when it names none (killed while making it). The window
    // goes on meanwhile.
    void lockOfAKilledDeskIsTakenOver_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<int>("atMostMs");
        QTest::newRow("names a process that is gone") << false << 500;
        QTest::newRow("empty") << true << FileNoteStore::kLockWaitMs;
    }
    void lockOfAKilledDeskIsTakenOver()
    {
        QFETCH(bool, empty);
        QFETCH(int, atMostMs);
        QTemporaryDir dir;
        if (empty) {
            put(notesIn(dir) + QStringLiteral(".lock"), QByteArray());
        } else {
            QProcess killed;
            startDesk(killed, notesIn(dir), QStringLiteral("hold-lock"));
            killed.kill();
            QVERIFY(killed.waitForFinished(5000));
            QVERIFY(QFile::exists(notesIn(dir) + QStringLiteral(".lock")));
        }
        FileNoteStore notes(notesIn(dir));
        SessionStore desk(&notes, &notes);
        int ticks = 0;
        QTimer window;
        connect(&window, &QTimer::timeout, this, [&ticks] { ++ticks; });
        window.start(50);
        QElapsedTimer took;
        took.start();
        QCoro::waitFor(desk.rememberPayment(PendingPayment{40, 77, Kind::Scan, 6}));
        QVERIFY2(took.elapsed() < atMostMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY(ticks >= took.elapsed() / 50 / 2); // the event loop was not held up
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("payment-notes.json")});
        FileNoteStore fresh(notesIn(dir));
        QCOMPARE(QCoro::waitFor(SessionStore(&fresh, &fresh).pendingPayments()).size(), 1);
    }

    // A folder that cannot be made: the write raises, nothing is left.
    void unwritableFolderRaises()
    {
        QTemporaryDir dir;
        put(dir.filePath(QStringLiteral("file")), "x");
        FileNoteStore notes(dir.filePath(QStringLiteral("file/payment-notes.json")));
        SessionStore desk(&notes, &notes);
        QVERIFY(raises<SecureStoreError>(desk.rememberPayment(PendingPayment{40, 0, Kind::Scan, 6})));
        QCOMPARE(filesIn(dir), QStringList{QStringLiteral("file")});
    }

    // Desks killed at random points while they write: the next one reads a whole file at once,
    // with the last note the killed desk saw on disk, writes within a moment, and no stray file is
    // left behind.
    void killedWhileWriting()
    {
        QTemporaryDir dir;
        const QString path = notesIn(dir);
        QRandomGenerator random(20261218);
        qint64 first = 1;
        for (int round = 0; round < 40; ++round) {
            QProcess desk;
            startDesk(desk, path, QString::number(first));
            QTest::qSleep(int(random.bounded(40)));
            desk.kill();
            QVERIFY(desk.waitForFinished(5000));
            const QList<QByteArray> written = desk.readAllStandardOutput().split('\n');
            qint64 last = 0;
            for (const QByteArray &line : written)
                if (!line.isEmpty())
                    last = line.toLongLong();
            QVERIFY(last >= first);

            QElapsedTimer took;
            took.start();
            FileNoteStore notes(path);
            SessionStore next(&notes, &notes);
            const QList<PendingPayment> left = QCoro::waitFor(next.pendingPayments());
            QVERIFY2(took.elapsed() < 200, qPrintable(QString::number(took.elapsed())));
            QVERIFY(!QCoro::waitFor(next.notesLost()));
            QVERIFY(!left.isEmpty());
            // The one on disk last, or the next one (killed after its write, before it said so).
            QVERIFY2(left.last().orderId == last || left.last().orderId == last + 1,
                     qPrintable(QStringLiteral("%1 after %2").arg(left.last().orderId).arg(last)));
            QVERIFY(QJsonDocument::fromJson(bytesOf(path)).isObject());

            took.restart();
            QCoro::waitFor(next.forgetPayment(left.last().orderId, left.last().payRecordId));
            QVERIFY2(took.elapsed() < FileNoteStore::kLockWaitMs, qPrintable(QString::number(took.elapsed())));
            for (const PendingPayment &p : left)
                QCoro::waitFor(next.forgetPayment(p.orderId, p.payRecordId));
            QVERIFY(QCoro::waitFor(next.pendingPayments()).isEmpty());
            QVERIFY2(filesIn(dir) == QStringList{QStringLiteral("payment-notes.json")},
                     qPrintable(filesIn(dir).join(u' ')));
            first = left.last().orderId + 1;
        }
    }
};

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kWriterEnv))
        return writeNotesUntilKilled(argc, argv);
    QCoreApplication app(argc, argv);
    FileNoteStoreTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_file_note_store.moc"
