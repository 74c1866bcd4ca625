// The import service's passes, each against a reference in the same run, the two taking turns
// round by round (bench/InterleavedRounds.h); a figure is the median of the rounds' own, with its
// range.
//
// ServiceImport: files imported per second by the File source, through a whole poller pass,
// beside a client that sends the same requests (224 security group, 53 create record, 1 upload)
// straight from one request component. Goal: the service reaches at least 80% of the client's
// rate ("service_pct_of_client"). Both talk to the tests' fake server on loopback; every file is a
// small PDF two folders down, old enough to be taken at once.
//
// IndexImportOverTls: the lines of a DT index file (1,000, each one request, 103 copy document
// type) imported over HTTPS through a whole poller pass, beside a program that sends the same
// requests on one libcurl handle it keeps (its connection and TLS session serve them all).
// Goals: the service reaches at least 90% of the program's rate ("service_pct_of_reference"), and
// its requests, the login's among them, travel over one TCP connection ("service_connections";
// "reference_connections" beside it). A third side, without a goal, is the same program doing what
// the service must do beside sending ("service_pct_of_same_job"): each exchange on a pool thread
// while the caller's event loop waits for its result, and each line's mark committed in the
// settings store before the next line goes. Each side has a loopback HTTPS server of its own (the
// tests' TlsServer, on a thread of its own, keeping connections open), trusted through its pinned
// key.

#include "MainFrm.h"

#include "AnsiCodePage.h"
#include "CommaText.h"
#include "FakeServer.h"
#include "InterleavedRounds.h"
#include "Registry.h"
#include "SVTKWProfiles.h"
#include "SVTKWRegistry.h"
#include "SVTP.h"
#include "SampleServiceData.h"
#include "ServiceSettings.h"
#include "TlsServer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kFilesPerPass = 100;
constexpr int kLinesPerPass = 1000;
constexpr int kCopyDT = 103;
const QString kTitle = QStringLiteral("Hopperly Bench");
const QString kIndexTitle = QStringLiteral("Hopperly Index Bench");
const QString kHost = QStringLiteral("127.0.0.1");
// Where the program doing the service's job keeps its files' marks.
const QString kReferenceMarks = QStringLiteral("Software\\Tolvaine\\Reference Marks\\");

FakeServer* server = nullptr;
QString scans;
QString types;

QStringList WriteFiles(const QString& Folder, int Count)
{
    QDir().mkpath(Folder);
    QStringList paths;
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-60);
    for (int i = 0; i < Count; ++i) {
        const QString path = Folder + QStringLiteral("/scan%1.pdf").arg(i);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(8 * 1024, 'x'));
        file.flush();
        file.setFileTime(old, QFileDevice::FileModificationTime);
        paths.append(path);
    }
    return paths;
}

// The service of Title logged in to the server at Port, its Source tab taking the files of Folder.
std::unique_ptr<service::TMainFrm> LoggedInService(const QString& Title, quint16 Port, bool SSL, const QString& Source,
                                                   const QString& Folder)
{
    const QString key = service::TitleKey(Title);
    const auto set = [](const QString& Key, const char* Name, const QString& Value) {
        TKWRegSetValueString(platform::RegistryRoot::CurrentUser, Key, QString::fromLatin1(Name), Value);
    };
    set(key, "Server", kHost + u':' + QString::number(Port));
    set(key, "SSL", SSL ? QStringLiteral("1") : QStringLiteral("0"));
    set(key, "DB", QStringLiteral("Records"));
    set(key, "UN", QStringLiteral("importer"));
    set(key + u'\\' + Source, "Dir", Folder);
    auto window = std::make_unique<service::TMainFrm>(service::TServiceRun{Title, true, true});
    window->AutoLogin();
    while (window->StatusPanel->isVisibleTo(window.get()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return window;
}

// Sends one request on the component and waits for its reply.
QString Await(TSVTP& TP, const std::function<void()>& Start)
{
    QEventLoop loop;
    QString reply;
    TP.OnComplete = [&](const QString& Text, const QStringList&, int) {
        reply = Text;
        loop.quit();
    };
    TP.OnFailure = [&](const QString&, int, int) { loop.quit(); };
    Start();
    loop.exec();
    return reply;
}

// One pass of the File source over a folder of new files: its seconds.
double ServicePass(service::TMainFrm& Window)
{
    WriteFiles(scans + QStringLiteral("/Invoices/Accounting"), kFilesPerPass);
    return bench::SecondsOf([&] { Window.IntervalTimerTimer(); });
}

// The same files' requests from one request component: its seconds.
double ClientPass(TSVTP& TP)
{
    const QStringList files = WriteFiles(scans + QStringLiteral("/direct"), kFilesPerPass);
    return bench::SecondsOf([&] {
        for (const QString& path : files) {
            TP.Server.Method = TKWMethod::MethodGetSGIDByName;
            TP.Server.RequestHeaders.clear();
            TP.PostParams = {QStringLiteral("Accounting")};
            const QString group = Await(TP, [&] { TP.GetData(); });
            TP.Server.Method = TKWMethod::MethodCreateRecord;
            TP.Server.RequestHeaders = {QStringLiteral("DefaultValues: 1"), QStringLiteral("DocFollows: 1")};
            TP.PostParams = {"3", "0", "", group, "scan", "", "0", "0", "0", "", "-1"};
            const QString record = ReadCommaText(Await(TP, [&] { TP.GetData(); })).value(1);
            TP.Server.Method = TKWMethod::MethodCreateDocument;
            TP.Server.RequestHeaders = {QStringLiteral("ID: ") + record};
            TP.PostParams.clear();
            TP.DeleteAfterUpload = true;
            Await(TP, [&] { TP.PostFile(path); });
            TP.DeleteAfterUpload = false;
        }
    });
}

// Side 0 is the service, side 1 the other (Other): each one's rate of Items a pass, and the share
// of the other's rate the service reaches (the other's time over the service's) against Goal.
void ReportRates(benchmark::State& state, const bench::Rounds& rounds, int Items, const std::string& Unit,
                 const std::string& Other, double Goal)
{
    state.counters["service_" + Unit + "_per_s"] = Items / rounds.Of(0).median;
    state.counters[Other + '_' + Unit + "_per_s"] = Items / rounds.Of(1).median;
    const bench::Spread share = rounds.Ratio(1, 0);
    bench::Report(state, "service_pct_of_" + Other, share, 100);
    state.counters["goal_met"] = share.median >= Goal ? 1 : 0;
    bench::ReportFirstTouch(state);
}

// The service's passes and the client's take turns round by round.
void ServiceImport(benchmark::State& state)
{
    enum { Service, Client };
    const std::unique_ptr<service::TMainFrm> window =
        LoggedInService(kTitle, server->port(), false, QStringLiteral("File"), scans);
    if (!window->SessionReady()) {
        state.SkipWithError("the service did not log in");
        return;
    }
    TSVTP tp;
    tp.UI.Display = false;
    tp.Server.Server = QStringLiteral("127.0.0.1");
    tp.Server.Port = server->port();
    tp.Server.DocPort = server->port();
    tp.Login = {QStringLiteral("Records"), QStringLiteral("importer"), QStringLiteral("s3cret"), true};
    bench::Rounds rounds;
    for (auto _ : state) {
        rounds = bench::RunInterleaved(int(state.range(0)),
                                       {[&] { return ServicePass(*window); }, [&] { return ClientPass(tp); }});
        state.SetIterationTime(rounds.Of(Service).median);
    }
    ReportRates(state, rounds, kFilesPerPass, "files", "client", 0.8);
}

// A TlsServer served by a thread of its own, so that no side's main thread serves its requests:
// it answers a login and a copied document type, and everything else with an empty 200.
class ServerThread : public QThread {
public:
    // Starts it; its port, whose key is pinned as a user accepting it would.
    quint16 Start()
    {
        start();
        ready_.acquire();
        PinPublicKey(kHost, port_, pin_);
        return port_;
    }
    // Stops it; the connections it accepted.
    int Stop()
    {
        quit();
        wait();
        return connections_;
    }

protected:
    void run() override
    {
        TlsServer tls(TlsIdentity::RequestHost, QByteArray());
        tls.reply(int(TKWMethod::MethodGetClientDetails), platform::ToAnsi(WriteCommaText(SampleServiceLoginItems(tls.port()))));
        tls.reply(kCopyDT, "3,77,Copied");
        port_ = tls.port();
        pin_ = PublicKeyPin(tls.certificate());
        ready_.release();
        exec();
        connections_ = tls.connections();
    }

private:
    QSemaphore ready_;
    quint16 port_ = 0;
    QString pin_;
    int connections_ = 0;
};

// An index file of new document types, old enough to be taken at once.
QString WriteIndexFile(const QString& Folder)
{
    QDir().mkpath(Folder);
    const QString path = Folder + QStringLiteral("/types.csv");
    QByteArray lines;
    for (int i = 0; i < kLinesPerPass; ++i)
        lines += "Type " + QByteArray::number(i) + ",2,0,no\n";
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(lines);
    file.close();
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime);
    return path;
}

size_t KeepReply(char* Data, size_t Size, size_t Count, void* Reply)
{
    static_cast<QByteArray*>(Reply)->append(Data, qsizetype(Size * Count));
    return Size * Count;
}

// How much of the service's job a program sending an index file's lines does.
enum class SenderJob {
    // Sends each line and nothing else: the goal's reference.
    SendOnly,
    // Also what the service must do beside sending: the exchange runs on a pool thread while the
    // caller's event loop waits for its result (as every request's exchange does, so a window stays
    // live), and each line's mark (offset, hash of the bytes before it, next line) is committed in
    // the settings store before the next line goes, so a kill sends no done line again.
    SameJob,
};

// What a competent program does to send an index file's lines: reads them and posts each as
// comma text, with the service's headers and login, on one libcurl handle it keeps for them all.
class ReferenceSender {
public:
    ReferenceSender(quint16 Port, const QString& Pin, SenderJob Job = SenderJob::SendOnly)
        : job_(Job), url_("https://127.0.0.1:" + QByteArray::number(Port) + '/' + QByteArray::number(kCopyDT))
        , pin_(Pin.toLatin1())
    {
        for (const char* line : {"HY_Imp_Mode: 3", "DB: Records", "LOID: 0", "Expect:", "Content-Type:"})
            headers_ = curl_slist_append(headers_, line);
        curl_easy_setopt(curl_, CURLOPT_URL, url_.constData());
        curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(curl_, CURLOPT_PROXY, "");
        curl_easy_setopt(curl_, CURLOPT_PINNEDPUBLICKEY, pin_.constData());
        curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl_, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl_, CURLOPT_USERPWD, "importer:s3cret");
        curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
        curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, KeepReply);
        curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply_);
    }
    ~ReferenceSender()
    {
        curl_easy_cleanup(curl_);
        curl_slist_free_all(headers_);
    }

    // Sends the lines of the file at Path, which then goes: its seconds.
    double Pass(const QString& Path)
    {
        return bench::SecondsOf([&] {
            QFile file(Path);
            file.open(QIODevice::ReadOnly);
            const QByteArray bytes = file.readAll();
            const QString markKey = kReferenceMarks + QFileInfo(Path).fileName();
            hash_.reset();
            qint64 offset = 0;
            qint64 hashed = 0;
            int next = 0;
            for (const QByteArray& line : bytes.split('\n')) {
                offset = std::min<qint64>(offset + line.size() + 1, bytes.size());
                if (line.isEmpty())
                    continue;
                QStringList fields = platform::FromAnsi(line).split(u',');
                fields[3] = fields[3] == u"no" ? QStringLiteral("0") : QStringLiteral("1");
                const QByteArray body = platform::ToAnsi(WriteCommaText(fields));
                if (job_ == SenderJob::SendOnly) {
                    sent_ += Exchange(body) == 200 ? 1 : 0;
                    continue;
                }
                sent_ += ExchangeOnPoolThread(body) == 200 ? 1 : 0;
                hash_.addData(QByteArrayView(bytes).sliced(hashed, offset - hashed));
                hashed = offset;
                KeepMark(markKey, offset, ++next);
            }
            file.remove();
        });
    }
    int Sent() const { return sent_; }

private:
    // The line's status code; 0 when no reply came.
    long Exchange(const QByteArray& Body)
    {
        reply_.clear();
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, Body.constData());
        curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(Body.size()));
        long status = 0;
        if (curl_easy_perform(curl_) == CURLE_OK)
            curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }

    long ExchangeOnPoolThread(const QByteArray& Body)
    {
        QEventLoop loop;
        long status = 0;
        QThreadPool::globalInstance()->start([&] {
            const long got = Exchange(Body);
            QMetaObject::invokeMethod(
                &loop,
                [&, got] {
                    status = got;
                    loop.quit();
                },
                Qt::QueuedConnection);
        });
        loop.exec();
        return status;
    }

    // One batch a line, as the service's mark: whether its entry is still there, then the values,
    // the hash of the bytes done carried on from the last line's, as the service's is.
    void KeepMark(const QString& Key, qint64 Offset, int Next)
    {
        const auto root = platform::RegistryRoot::CurrentUser;
        platform::Registry& store = platform::Registry::user();
        platform::Registry::Batch batch(store);
        store.keyExists(root, Key);
        store.setValue(root, Key, QStringLiteral("Offset"), QString::number(Offset));
        store.setValue(root, Key, QStringLiteral("Hash"), QString::fromLatin1(hash_.result().toHex()));
        store.setValue(root, Key, QStringLiteral("Next"), QString::number(Next));
        if (!batch.commit())
            std::fprintf(stderr, "the store did not keep the reference's mark\n");
    }

    const SenderJob job_;
    // The bytes of the file at work done so far.
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    CURL* curl_ = curl_easy_init();
    curl_slist* headers_ = nullptr;
    QByteArray url_;
    QByteArray pin_;
    QByteArray reply_;
    int sent_ = 0;
};

// One poller pass of the DT source over a new index file: its seconds.
double IndexPass(service::TMainFrm& Window)
{
    WriteIndexFile(types);
    return bench::SecondsOf([&] { Window.IntervalTimerTimer(); });
}

void IndexImportOverTls(benchmark::State& state)
{
    enum { Service, Reference, SameJob };
    // The keys a user accepted are kept under the program's title, which the service's is.
    QGuiApplication::setApplicationDisplayName(kIndexTitle);
    ServerThread serviceServer;
    ServerThread referenceServer;
    ServerThread sameJobServer;
    const quint16 servicePort = serviceServer.Start();
    const quint16 referencePort = referenceServer.Start();
    const quint16 sameJobPort = sameJobServer.Start();
    bench::Rounds rounds;
    int referenceSent = 0;
    int sameJobSent = 0;
    {
        const std::unique_ptr<service::TMainFrm> window =
            LoggedInService(kIndexTitle, servicePort, true, QStringLiteral("DT"), types);
        if (!window->SessionReady()) {
            serviceServer.Stop();
            referenceServer.Stop();
            sameJobServer.Stop();
            state.SkipWithError("the service did not log in");
            return;
        }
        ReferenceSender reference(referencePort, PinnedPublicKeyFor(kHost, referencePort));
        ReferenceSender sameJob(sameJobPort, PinnedPublicKeyFor(kHost, sameJobPort), SenderJob::SameJob);
        const QString referenceFolder = types + QStringLiteral("-reference");
        const QString sameJobFolder = types + QStringLiteral("-same-job");
        for (auto _ : state) {
            rounds = bench::RunInterleaved(int(state.range(0)),
                                           {[&] { return IndexPass(*window); },
                                            [&] { return reference.Pass(WriteIndexFile(referenceFolder)); },
                                            [&] { return sameJob.Pass(WriteIndexFile(sameJobFolder)); }});
            state.SetIterationTime(rounds.Of(Service).median);
        }
        referenceSent = reference.Sent();
        sameJobSent = sameJob.Sent();
        // Every side must have sent every line: a line held or refused would flatter the rate.
        if (QFileInfo::exists(types + QStringLiteral("/types.csv")))
            state.SkipWithError("the service left the index file");
    }
    state.counters["service_connections"] = serviceServer.Stop();
    state.counters["reference_connections"] = referenceServer.Stop();
    state.counters["same_job_connections"] = sameJobServer.Stop();
    state.counters["reference_lines_sent"] = referenceSent;
    state.counters["same_job_lines_sent"] = sameJobSent;
    ReportRates(state, rounds, kLinesPerPass, "lines", "reference", 0.9);
    state.counters["same_job_lines_per_s"] = kLinesPerPass / rounds.Of(SameJob).median;
    bench::Report(state, "service_pct_of_same_job", rounds.Ratio(SameJob, Service), 100);
}

}  // namespace

BENCHMARK(ServiceImport)->Arg(15)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(IndexImportOverTls)->Arg(9)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QDir().mkpath(root.path() + QStringLiteral("/credentials"));
    QDir().mkpath(root.path() + QStringLiteral("/runtime"));
    QFile password(root.path() + QStringLiteral("/credentials/Pwd"));
    password.open(QIODevice::WriteOnly);
    password.write("s3cret");
    password.close();
    qputenv("CREDENTIALS_DIRECTORY", (root.path() + QStringLiteral("/credentials")).toLocal8Bit());
    QApplication application(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("stavlin.*.debug=false\nstavlin.test.*=false"));
    FakeServer fake;
    ScriptSampleServiceData(fake);
    fake.reply(2, FakeReply::ok(WriteCommaText(SampleServiceLoginItems(fake.port()))));
    fake.reply(1, FakeReply::ok());
    server = &fake;
    scans = root.path() + QStringLiteral("/Scans");
    QDir().mkpath(scans);
    types = root.path() + QStringLiteral("/Types");
    QDir().mkpath(types);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both runs must have imported every file: a held or refused file would flatter the rate.
    std::printf("the server made %lld records and took %lld uploads\n", static_cast<long long>(fake.requestsFor(53).size()),
                static_cast<long long>(fake.requestsFor(1).size()));
    return 0;
}
