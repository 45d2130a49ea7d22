#pragma once

#include <QByteArray>

namespace signet::testing {

// Certificates made with OpenSSL when a test process first asks for them, kept in memory only.
// "trusted" is the CA that tests hand to the client; "other" is a second CA that the client
// never trusts. Each CA signs a server certificate for localhost and 127.0.0.1.
struct TestCertificates {
    QByteArray trustedCAPem;
    QByteArray otherCAPem;
    QByteArray serverPem; // signed by the trusted CA
    QByteArray serverKeyPem;
    QByteArray otherServerPem; // signed by the other CA
    QByteArray otherServerKeyPem;

    // Made once per process; aborts the test process when OpenSSL fails.
    static const TestCertificates& shared();
};

} // namespace signet::testing
