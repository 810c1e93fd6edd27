/*
 * Builds a two-level certificate chain in the constructor: a self-signed authority, then a server
 * certificate signed with the authority's key, each with its own fresh key pair. NewCert fills in
 * the basic fields, Sign adds the issuer, extensions and signature, and the write helpers store
 * the results. The authority's private key is never written and goes away when construction ends.
 * Each step passes through Check, so a failure throws and names the step.
 */
#pragma once
// A certificate authority made for one test run, and a server certificate it signs for
// 127.0.0.1 and localhost. Both are written as PEM files into a folder the caller owns:
//   ca.pem          the authority's certificate (what a client is told to trust)
//   server.pem      the server's certificate
//   server-key.pem  the server's private key
// Keys are P-256, certificates valid from an hour ago for a day. Link OpenSSL::Crypto.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {

class TestCa {
public:
    explicit TestCa(const std::string& folder)
        : m_caFile(folder + "/ca.pem"), m_certFile(folder + "/server.pem"), m_keyFile(folder + "/server-key.pem") {
        Key caKey = NewKey();
        Cert ca = NewCert(caKey.get(), "Orv Test Authority", 1);
        // Passing the certificate as its own issuer makes it self-signed. This has to come before
        // the server's Sign, whose authority key identifier is taken from the subject key
        // identifier added here.
        Sign(ca.get(), ca.get(), caKey.get(),
             {{NID_basic_constraints, "critical,CA:TRUE"},
              {NID_key_usage, "critical,keyCertSign,cRLSign"},
              {NID_subject_key_identifier, "hash"}});
        Key serverKey = NewKey();
        Cert server = NewCert(serverKey.get(), "127.0.0.1", 2);
        // Clients compare the address they dialled with the alternative names, so another address
        // or host name for the test server has to be added to that list.
        Sign(server.get(), ca.get(), caKey.get(),
             {{NID_basic_constraints, "critical,CA:FALSE"},
              {NID_key_usage, "critical,digitalSignature"},
              {NID_ext_key_usage, "serverAuth"},
              {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
              {NID_authority_key_identifier, "keyid:always"}});
        WriteCert(m_caFile, ca.get());
        WriteCert(m_certFile, server.get());
        WriteKey(m_keyFile, serverKey.get());
    }

    const std::string& CaFile() const { return m_caFile; }
    const std::string& CertFile() const { return m_certFile; }
    const std::string& KeyFile() const { return m_keyFile; }

private:
    // These deleters let unique_ptr free the OpenSSL objects when a Check throws halfway.
    struct KeyFree {
        void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    };
    struct CertFree {
        void operator()(X509* c) const { X509_free(c); }
    };
    struct BioFree {
        void operator()(BIO* b) const { BIO_free(b); }
    };
    using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
    using Cert = std::unique_ptr<X509, CertFree>;
    using Bio = std::unique_ptr<BIO, BioFree>;
    // The value is in the syntax of OpenSSL's configuration files, where a leading "critical,"
    // marks the extension as critical.
    struct Ext {
        int nid;
        const char* value;
    };

    static void Check(bool ok, const char* what) {
        if (!ok) throw std::runtime_error(std::string("test authority: ") + what);
    }

    static Key NewKey() {
        Key key(EVP_EC_gen("P-256"));
        Check(key != nullptr, "key generation failed");
        return key;
    }

    static Cert NewCert(EVP_PKEY* key, const char* commonName, long serial) {
        Cert cert(X509_new());
        Check(cert != nullptr, "no certificate");
        // Versions are numbered from zero, so 2 means X.509 v3, which extensions require.
        Check(X509_set_version(cert.get(), 2) == 1, "version");
        Check(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1, "serial");
        // Starting an hour back keeps the certificate valid for a peer whose clock runs slightly
        // behind.
        Check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) != nullptr, "not before");
        Check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600) != nullptr, "not after");
        Check(X509_set_pubkey(cert.get(), key) == 1, "public key");
        // The name still belongs to the certificate: it is edited in place and must not be freed.
        X509_NAME* name = X509_get_subject_name(cert.get());
        Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                                         -1, -1, 0) == 1,
              "subject");
        return cert;
    }

    template <std::size_t N>
    static void Sign(X509* cert, X509* issuer, EVP_PKEY* issuerKey, const Ext (&exts)[N]) {
        Check(X509_set_issuer_name(cert, X509_get_subject_name(issuer)) == 1, "issuer");
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        // Gives the extension builder both certificates: "hash" works on the subject's public key,
        // "keyid" on the issuer's identifier. The public key must therefore be set already, as
        // NewCert does.
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        for (const Ext& e : exts) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, e.nid, e.value);
            Check(ext != nullptr, "extension");
            // X509_add_ext stores a copy, so ours is freed either way. The result is kept and
            // checked after the free, so a throw doesn't leak it.
            const bool added = X509_add_ext(cert, ext, -1) == 1;
            X509_EXTENSION_free(ext);
            Check(added, "extension not added");
        }
        // Signing comes last because the signature covers all the fields and extensions. X509_sign
        // returns the signature's length, hence the test for more than zero.
        Check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "signing failed");
    }

    static Bio Open(const std::string& path) {
        // The folder must exist already, since opening the file doesn't create it.
        Bio bio(BIO_new_file(path.c_str(), "w"));
        Check(bio != nullptr, "cannot write a PEM file");
        return bio;
    }
    static void WriteCert(const std::string& path, X509* cert) {
        Bio bio = Open(path);
        Check(PEM_write_bio_X509(bio.get(), cert) == 1, "writing a certificate");
    }
    static void WriteKey(const std::string& path, EVP_PKEY* key) {
        Bio bio = Open(path);
        // With no cipher or passphrase given, the key is stored unencrypted and a server can load
        // it without a prompt.
        Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing a key");
    }

    std::string m_caFile;
    std::string m_certFile;
    std::string m_keyFile;
};

}  // namespace testsupport
