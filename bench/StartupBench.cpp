// Time from exec to the first painted screen: signet beside a bare Qt window built the same way,
// interleaved in one run, ten runs each, medians and their ratio.
// Usage: startup_bench <signet> <bare_window> [runs]
// Run it in a keyring session (signet reads the keychain before its first screen), for example
//   QT_QPA_PLATFORM=offscreen scripts/keyring-session build/bench/startup_bench build/signet
//   build/bench/bare_window

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <vector>

namespace {

// Milliseconds from start to the "painted" line, or a negative value on failure.
double timeToFirstPaint(const QString& program, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto start = std::chrono::steady_clock::now();
    process.start(program, {});
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        if (process.canReadLine() && process.readLine().trimmed() == "painted") {
            const auto end = std::chrono::steady_clock::now();
            process.waitForFinished(5000);
            return std::chrono::duration<double, std::milli>(end - start).count();
        }
        if (!process.waitForReadyRead(10000))
            break;
    }
    process.kill();
    process.waitForFinished();
    std::fprintf(stderr, "%s did not report a paint: %s\n", qPrintable(program),
                 process.readAllStandardError().right(400).constData());
    return -1;
}

// The machine's load averages (1, 5 and 15 minutes): wall times swing with what else runs.
QByteArray loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "unknown";
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <signet> <bare_window> [runs]\n", argv[0]);
        return 2;
    }
    const QString signet = QString::fromLocal8Bit(argv[1]);
    const QString bare = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 10;

    // Each signet run starts as a fresh installation would, with its own preferences.
    QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SIGNET_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::printf("load before %s\n", loadAverage().constData());
    // One unmeasured start of each, so both find the same warm file cache.
    timeToFirstPaint(bare, environment);
    timeToFirstPaint(signet, environment);
    std::vector<double> signetTimes;
    std::vector<double> bareTimes;
    for (int i = 0; i < runs; ++i) {
        const double b = timeToFirstPaint(bare, environment);
        const double s = timeToFirstPaint(signet, environment);
        if (b < 0 || s < 0)
            return 1;
        bareTimes.push_back(b);
        signetTimes.push_back(s);
        std::printf("run %2d  bare window %7.1f ms  signet %7.1f ms\n", i + 1, b, s);
    }
    const double bareMedian = median(bareTimes);
    const double signetMedian = median(signetTimes);
    std::printf("load after %s\n", loadAverage().constData());
    std::printf("median of %d  bare window %.1f ms  signet %.1f ms  ratio %.2f\n", runs, bareMedian,
                signetMedian, signetMedian / bareMedian);
    return 0;
}
