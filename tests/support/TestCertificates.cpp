/*
 * Generates with OpenSSL two separate certificate chains in memory and returns them as PEM. Each
 * chain is a self-signed EC P-256 CA and a localhost server certificate that the CA signs. make()
 * runs the chain lambda twice, calling makeKey, makeCertificate (which adds extensions through
 * addExtension) and the PEM writers in that order. shared() keeps the result in a function-local
 * static, so the work happens once per process. Every OpenSSL failure goes through check() to
 * fail(), which aborts the process instead of returning an error.
 */
#include "support/TestCertificates.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace signet::testing {

namespace {

// Deleters that let std::unique_ptr own OpenSSL keys, certificates and memory BIOs, so each is
// released on every return path.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using Bio = std::unique_ptr<BIO, BioFree>;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "test certificates: %s failed\n", what);
    std::abort();
}

void check(bool ok, const char* what) {
    if (!ok)
        fail(what);
}

Key makeKey() {
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
    check(key != nullptr, "key generation");
    return key;
}

// The context names the issuer, so extensions derived from it, such as the authority key
// identifier, can be computed. X509_add_ext stores its own copy, so the local extension is freed
// afterwards.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    check(X509_add_ext(cert, ext, -1) == 1, "adding extension");
    X509_EXTENSION_free(ext);
}

Cert makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                     bool isCA) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // Version value 2 selects X.509 v3, which the extensions below need.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from one hour in the past until two days ahead (2 * 24 * 3600 = 172800 seconds).
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2L * 24 * 3600);
    check(X509_set_pubkey(cert.get(), key) == 1, "public key");
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // With no issuer the certificate is self-signed: its issuer name is its own subject, and below
    // it is signed with its own key.
    X509* signer = issuer ? issuer : cert.get();
    check(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer");
    if (isCA) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
        // keyid:always takes the issuer's subject key identifier, which only the CA branch adds,
        // so a CA must be made before the certificates it signs.
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
    }
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

// Copies the BIO's buffer into the QByteArray, because the data pointer belongs to the BIO and
// goes away when the BIO is freed.
QByteArray fromBio(BIO* bio) {
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(length));
}

QByteArray certPem(X509* cert) {
    Bio bio(BIO_new(BIO_s_mem()));
    check(PEM_write_bio_X509(bio.get(), cert) == 1, "certificate PEM");
    return fromBio(bio.get());
}

QByteArray keyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // Written with no cipher or passphrase, so the PEM holds the private key unencrypted.
    check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "key PEM");
    return fromBio(bio.get());
}

TestCertificates make() {
    TestCertificates out;
    // Shared by both chains: serials 1 and 2 go to the trusted CA and its server, then 3 and 4 to
    // the other CA and its server.
    long serial = 1;
    auto chain = [&serial](const char* caName, QByteArray& caPem, QByteArray& serverPem,
                           QByteArray& serverKeyPem) {
        Key caKey = makeKey();
        Cert ca = makeCertificate(caKey.get(), caName, nullptr, nullptr, serial++, true);
        Key serverKey = makeKey();
        Cert server = makeCertificate(serverKey.get(), "localhost", ca.get(), caKey.get(), serial++, false);
        caPem = certPem(ca.get());
        serverPem = certPem(server.get());
        serverKeyPem = keyPem(serverKey.get());
    };
    chain("Signet Test CA", out.trustedCAPem, out.serverPem, out.serverKeyPem);
    chain("Signet Other CA", out.otherCAPem, out.otherServerPem, out.otherServerKeyPem);
    return out;
}

} // namespace

const TestCertificates& TestCertificates::shared() {
    // A function-local static is initialised once, and C++ makes that initialisation thread-safe,
    // so concurrent first calls still produce a single set.
    static const TestCertificates certificates = make();
    return certificates;
}

} // namespace signet::testing
