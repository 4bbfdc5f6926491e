// The service client against a service that sends far more than the answer cap, or headers
// without end, and the answer reader on an answer of many small elements under the cap: how much
// the client takes and how far the process's peak memory grows while it refuses the answer.
//   build/bench/net_bench
// Counters: received (bytes the client handed to the reader), peak_growth (growth of the
// process's peak resident size over the run, bytes), cap (the answer cap, bytes).

#include "platform/net/HttpPost.h"
#include "platform/net/SoapClient.h"
#include "platform/net/SoapEnvelope.h"
#include "platform/net/SoapError.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <thread>

namespace
{

long peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss * 1024L;
}

// One connection on 127.0.0.1: reads the request head, then sends the answer head and the
// repeated piece until a gigabyte went or the client hung up.
class FloodingServer
{
public:
    FloodingServer(QByteArray head, QByteArray piece)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listener, 1);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, head = std::move(head), piece = std::move(piece)] {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                return;
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, n);
            }
            bool open = ::send(fd, head.constData(), size_t(head.size()), MSG_NOSIGNAL) > 0;
            for (qint64 sent = 0; open && sent < (qint64(1) << 30); sent += piece.size())
                open = ::send(fd, piece.constData(), size_t(piece.size()), MSG_NOSIGNAL) == piece.size();
            ::close(fd);
        });
    }
    ~FloodingServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/svc").arg(m_port)); }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};

void run(benchmark::State& state, const QByteArray& head, const QByteArray& piece)
{
    qint64 received = 0;
    long growth = 0;
    for (auto _ : state) {
        FloodingServer server(head, piece);
        const long before = peakResidentBytes();
        tsln::net::HttpPost post({ server.url(), {}, "<Ping/>" }, tsln::net::kDefaultSoapTimeout);
        try {
            post.run([](QByteArrayView) { return true; });
        } catch (const tsln::net::SoapError&) {
        }
        received = post.bytesReceived();
        growth = std::max(growth, peakResidentBytes() - before);
    }
    state.counters["received"] = double(received);
    state.counters["peak_growth"] = double(growth);
    state.counters["cap"] = double(tsln::net::kMaxAnswerBytes);
}

void BM_GigabyteInChunks(benchmark::State& state)
{
    const QByteArray block(64 * 1024, 'x');
    run(state, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
        QByteArray::number(block.size(), 16) + "\r\n" + block + "\r\n");
}
BENCHMARK(BM_GigabyteInChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GigabyteUntilClose(benchmark::State& state)
{
    run(state, "HTTP/1.1 200 OK\r\n\r\n", QByteArray(64 * 1024, 'x'));
}
BENCHMARK(BM_GigabyteUntilClose)->Unit(benchmark::kMillisecond)->Iterations(3);

// Headers that never end, at the speed of the loopback, until the call's time-out.
void BM_EndlessHeaders(benchmark::State& state)
{
    run(state, "HTTP/1.1 200 OK\r\n", "X-Filler: " + QByteArray(100, 'f') + "\r\n");
}
BENCHMARK(BM_EndlessHeaders)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EndlessHeaderLine(benchmark::State& state)
{
    run(state, "HTTP/1.1 200 OK\r\nX-Filler: ", QByteArray(64 * 1024, 'f'));
}
BENCHMARK(BM_EndlessHeaderLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// 500,000 empty elements in a result: 2 MB, under the cap.
void BM_ManyEmptyElements(benchmark::State& state)
{
    const QByteArray answer = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                              "<OpResponse><OpResult>"
        + QByteArray("<a/>").repeated(500000) + "</OpResult></OpResponse></s:Body></s:Envelope>";
    long growth = 0;
    for (auto _ : state) {
        const long before = peakResidentBytes();
        try {
            benchmark::DoNotOptimize(tsln::net::readBodyContent(answer));
        } catch (const tsln::net::SoapError&) {
        }
        growth = std::max(growth, peakResidentBytes() - before);
    }
    state.counters["peak_growth"] = double(growth);
    state.counters["answer"] = double(answer.size());
}
BENCHMARK(BM_ManyEmptyElements)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
