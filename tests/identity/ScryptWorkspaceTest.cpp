/*
 * Checks ScryptWorkspace, a reusable memory area that runs scrypt with one of several
 * interchangeable cores. Each available core is held to the RFC 7914 vectors and to libsodium's
 * and OpenSSL's scrypt, which are first checked against each other. Refusals must match
 * libsodium's, and they must wipe the output. Other tests pin that concurrent default workspaces
 * share one process-wide core choice, and that one workspace keeps its reserved area across
 * derivations of different sizes.
 */
#include <QTest>

#include "identity/ScryptWorkspace.h"

#include <algorithm>
#include <openssl/evp.h>
#include <sodium.h>
#include <thread>
#include <vector>

using namespace signet;

namespace {

// Fills the output with 0x55 first so a refusal can be told apart: an all-zero buffer means the
// workspace wiped it, and anything else means output was left behind.
QByteArray derive(ScryptWorkspace& workspace, const QByteArray& password, const QByteArray& salt, quint64 n,
                  quint32 r, quint32 p, int length) {
    QByteArray out(length, '\x55');
    if (!workspace.derive(password, salt, n, r, p, reinterpret_cast<std::uint8_t*>(out.data()),
                          static_cast<std::size_t>(out.size()))) {
        return out == QByteArray(length, '\0') ? QByteArray("refused, wiped")
                                               : QByteArray("refused, not wiped");
    }
    return out;
}

// A result with the core that made it, so that a failure names the core.
QByteArray tagged(ScryptWorkspace::Core core, const QByteArray& bytes) {
    return QByteArray(ScryptWorkspace::coreName(core)) + ": " + bytes.toHex();
}

// Reference from libsodium's low-level scrypt; its failure marker matches derive's wiped marker,
// so refusal rows compare directly.
QByteArray sodiumScrypt(const QByteArray& password, const QByteArray& salt, quint64 n, quint32 r, quint32 p,
                        int length) {
    QByteArray out(length, '\0');
    if (crypto_pwhash_scryptsalsa208sha256_ll(
            reinterpret_cast<const uint8_t*>(password.constData()), static_cast<std::size_t>(password.size()),
            reinterpret_cast<const uint8_t*>(salt.constData()), static_cast<std::size_t>(salt.size()), n, r,
            p, reinterpret_cast<uint8_t*>(out.data()), static_cast<std::size_t>(out.size())) != 0) {
        return QByteArray("refused, wiped");
    }
    return out;
}

QByteArray opensslScrypt(const QByteArray& password, const QByteArray& salt, quint64 n, quint32 r, quint32 p,
                         int length) {
    QByteArray out(length, '\0');
    // OpenSSL returns 1 on success. The 64 MiB cap covers the largest row here, which needs 128 ×
    // 256 × 512 bytes = 16 MiB.
    if (EVP_PBE_scrypt(password.constData(), static_cast<std::size_t>(password.size()),
                       reinterpret_cast<const unsigned char*>(salt.constData()),
                       static_cast<std::size_t>(salt.size()), n, r, p, 64 * 1024 * 1024,
                       reinterpret_cast<unsigned char*>(out.data()),
                       static_cast<std::size_t>(out.size())) != 1) {
        return QByteArray("refused");
    }
    return out;
}

} // namespace

class ScryptWorkspaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void choiceIsOneCoreForTheProcess();
    void rfcVectors_data();
    void rfcVectors();
    void agreesWithLibraries_data();
    void agreesWithLibraries();
    void refusesWhatScryptRefuses_data();
    void refusesWhatScryptRefuses();
    void reusesItsArea();
};

void ScryptWorkspaceTest::choiceIsOneCoreForTheProcess() {
    const std::vector<ScryptWorkspace::Core> cores = ScryptWorkspace::availableCores();
    QVERIFY(!cores.empty());
    QCOMPARE(cores.front(), ScryptWorkspace::Core::portable);
    // Workers that start at once share the first measurement and all run what it chose.
    std::vector<ScryptWorkspace::Core> seen(4, ScryptWorkspace::Core::chosen);
    std::vector<std::thread> workers;
    // Each worker writes only its own element, so no two threads touch the same slot.
    for (auto& core : seen) {
        workers.emplace_back([&core] { core = ScryptWorkspace().core(); });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    // Read after the workers finish; it must be one of the listed cores and match what every
    // worker saw.
    const ScryptWorkspace::Core chosen = ScryptWorkspace::chosenCore();
    QVERIFY(std::find(cores.begin(), cores.end(), chosen) != cores.end());
    QCOMPARE(seen, std::vector<ScryptWorkspace::Core>(seen.size(), chosen));
    // A forced core is the one that runs.
    for (const auto core : cores) {
        QCOMPARE(ScryptWorkspace(core).core(), core);
    }
}

void ScryptWorkspaceTest::rfcVectors_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<quint32>("r");
    QTest::addColumn<quint32>("p");
    QTest::addColumn<QByteArray>("expected");
    // RFC 7914, section 12.
    QTest::newRow("empty") << QByteArray() << QByteArray() << quint64(16) << quint32(1) << quint32(1)
                           << QByteArray::fromHex(
                                  "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
                                  "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906");
    QTest::newRow("NaCl") << QByteArray("password") << QByteArray("NaCl") << quint64(1024) << quint32(8)
                          << quint32(16)
                          << QByteArray::fromHex(
                                 "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
                                 "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640");
    QTest::newRow("SodiumChloride")
        << QByteArray("pleaseletmein") << QByteArray("SodiumChloride") << quint64(16384) << quint32(8)
        << quint32(1)
        << QByteArray::fromHex("7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"
                               "d5432955613f0fcf62d49705242a9af9e61e85dc0d651e40dfcf017b45575887");
}

void ScryptWorkspaceTest::rfcVectors() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(quint64, n);
    QFETCH(quint32, r);
    QFETCH(quint32, p);
    QFETCH(QByteArray, expected);
    // Every available core runs, not only the chosen one, so a core this machine would never pick
    // is still checked.
    for (const auto core : ScryptWorkspace::availableCores()) {
        ScryptWorkspace workspace(core);
        // Tagging both sides puts the core's name into any failure message.
        QCOMPARE(tagged(core, derive(workspace, password, salt, n, r, p, 64)), tagged(core, expected));
    }
}

void ScryptWorkspaceTest::agreesWithLibraries_data() {
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<quint32>("r");
    QTest::addColumn<quint32>("p");
    QTest::addColumn<int>("length");
    // N 512, r 256, p 1 are the stretching parameters AdminTest passes to EnScrypt, needing 128 ×
    // r × N = 16 MiB of working memory.
    QTest::newRow("stretching parameters")
        << QByteArray("pw") << QByteArray(16, '\x01') << quint64(512) << quint32(256) << quint32(1) << 32;
    // 100 output bytes exceed one 32-byte HMAC-SHA256 output, so the final PBKDF2 step must
    // produce and join four blocks.
    QTest::newRow("odd r, several p, long output")
        << QByteArray("x") << QByteArray("y") << quint64(4) << quint32(3) << quint32(5) << 100;
    // N of 2 is the smallest power of two above 1, paired here with a one-byte output.
    QTest::newRow("N of 2") << QByteArray() << QByteArray("salt") << quint64(2) << quint32(1) << quint32(1)
                            << 1;
    // A 100-byte password exceeds HMAC-SHA256's 64-byte block, so HMAC must hash the key first.
    QTest::newRow("key longer than a hash block")
        << QByteArray(100, 'k') << QByteArray(70, 's') << quint64(64) << quint32(2) << quint32(2) << 33;
}

void ScryptWorkspaceTest::agreesWithLibraries() {
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(quint64, n);
    QFETCH(quint32, r);
    QFETCH(quint32, p);
    QFETCH(int, length);
    const QByteArray sodium = sodiumScrypt(password, salt, n, r, p, length);
    // The two libraries are compared with each other first, so a mismatch below points at the
    // workspace.
    QCOMPARE(opensslScrypt(password, salt, n, r, p, length).toHex(), sodium.toHex());
    for (const auto core : ScryptWorkspace::availableCores()) {
        ScryptWorkspace workspace(core);
        QCOMPARE(tagged(core, derive(workspace, password, salt, n, r, p, length)), tagged(core, sodium));
    }
}

void ScryptWorkspaceTest::refusesWhatScryptRefuses_data() {
    QTest::addColumn<quint64>("n");
    QTest::addColumn<quint32>("r");
    QTest::addColumn<quint32>("p");
    // N must be a power of two greater than 1, so 0, 1 and 3 are refused.
    QTest::newRow("N 0") << quint64(0) << quint32(1) << quint32(1);
    QTest::newRow("N 1") << quint64(1) << quint32(1) << quint32(1);
    QTest::newRow("N 3") << quint64(3) << quint32(1) << quint32(1);
    // 2^33 does not fit in 32 bits and is refused.
    QTest::newRow("N beyond 32 bits") << (quint64(1) << 33) << quint32(1) << quint32(1);
    QTest::newRow("r 0") << quint64(16) << quint32(0) << quint32(1);
    QTest::newRow("p 0") << quint64(16) << quint32(1) << quint32(0);
    // r × p here is 2^15 × 2^15 = 2^30, which is refused.
    QTest::newRow("r times p too large") << quint64(16) << quint32(1u << 15) << quint32(1u << 15);
}

void ScryptWorkspaceTest::refusesWhatScryptRefuses() {
    QFETCH(quint64, n);
    QFETCH(quint32, r);
    QFETCH(quint32, p);
    ScryptWorkspace workspace;
    // The workspace must refuse exactly where libsodium does, and it must zero the output it was
    // given.
    QCOMPARE(derive(workspace, "pw", "salt", n, r, p, 32), QByteArray("refused, wiped"));
    QCOMPARE(sodiumScrypt("pw", "salt", n, r, p, 32), QByteArray("refused, wiped"));
}

void ScryptWorkspaceTest::reusesItsArea() {
    ScryptWorkspace workspace;
    const QByteArray big = derive(workspace, "pw", "salt", 512, 256, 1, 32);
    const std::size_t reserved = workspace.reservedBytes();
    // The area must hold at least 128 × r × N bytes: 128 × 256 × 512 = 16,777,216.
    QVERIFY(reserved >= 128u * 256u * 512u);
    // A smaller derivation runs in the same area, and leaves nothing behind that changes the next.
    QCOMPARE(derive(workspace, "pw", "salt", 16, 1, 1, 32), sodiumScrypt("pw", "salt", 16, 1, 1, 32));
    // The smaller run neither shrinks nor regrows the area.
    QCOMPARE(workspace.reservedBytes(), reserved);
    // Repeating the large derivation after the small one gives the first result again.
    QCOMPARE(derive(workspace, "pw", "salt", 512, 256, 1, 32), big);
    QCOMPARE(big, sodiumScrypt("pw", "salt", 512, 256, 1, 32));
}

QTEST_GUILESS_MAIN(ScryptWorkspaceTest)
#include "ScryptWorkspaceTest.moc"
