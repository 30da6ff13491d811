/*
 * Creates a self-signed certificate with its key, and reads a certificate's fingerprint.
 * makeSelfSigned leaves an existing pair alone; otherwise it generates a key, lets certificateFor
 * build and sign a certificate around it, and passes both to writePem, which puts each in place
 * with a rename. The key and the certificate sit in owning pointers, so early returns free them,
 * and a failure comes back as false or an empty text with the reason in p_strError.
 */
#include "TlsFiles.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// In seconds this is 3650 * 86400 = 315,360,000, which a 32-bit long still holds.
constexpr long kValidDays = 10 * 365;

bool isAddress(const std::string& p_strName) {
    unsigned char aBytes[16];
    return inet_pton(AF_INET, p_strName.c_str(), aBytes) == 1 ||
           inet_pton(AF_INET6, p_strName.c_str(), aBytes) == 1;
}

// Written to a new file of the given mode beside the target, then renamed over
// it, so that a cut leaves no half file and a link in its place is never followed.
bool writePem(const std::string& p_strPath, mode_t p_nMode,
              const std::function<bool(FILE*)>& p_fnWrite, std::string& p_strError) {
    const std::string strTemp = p_strPath + ".tmp";
    // A temporary file left by an earlier cut would make O_EXCL fail, so it is removed first.
    unlink(strTemp.c_str());
    const int fd =
        open(strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, p_nMode);
    FILE* pFile = fd < 0 ? nullptr : fdopen(fd, "w");
    if (!pFile) {
        p_strError = "cannot create " + strTemp + ": " + strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    // The data must be on disk before the rename, or a power cut could leave the final name on an
    // empty file.
    bool bOk = p_fnWrite(pFile) && fflush(pFile) == 0 && fsync(fileno(pFile)) == 0;
    bOk = fclose(pFile) == 0 && bOk;
    if (bOk && rename(strTemp.c_str(), p_strPath.c_str()) == 0) return true;
    p_strError = "cannot write " + p_strPath + ": " + strerror(errno);
    unlink(strTemp.c_str());
    return false;
}

bool addNames(X509* p_pCert, const std::vector<std::string>& p_vecNames) {
    std::string strNames;
    for (const std::string& strName : p_vecNames)
        strNames += (strNames.empty() ? "" : ",") +
                    std::string(isAddress(strName) ? "IP:" : "DNS:") + strName;
    X509V3_CTX stContext;
    X509V3_set_ctx_nodb(&stContext);
    X509V3_set_ctx(&stContext, p_pCert, p_pCert, nullptr, nullptr, 0);
    X509_EXTENSION* pNames =
        X509V3_EXT_conf_nid(nullptr, &stContext, NID_subject_alt_name, strNames.c_str());
    const bool bOk = pNames && X509_add_ext(p_pCert, pNames, -1) == 1;
    X509_EXTENSION_free(pNames);
    return bOk;
}

Cert certificateFor(EVP_PKEY* p_pKey, const std::vector<std::string>& p_vecNames) {
    Cert pCert(X509_new(), X509_free);
    unsigned char aSerial[16];
    std::unique_ptr<BIGNUM, decltype(&BN_free)> pSerial(BN_new(), BN_free);
    X509_NAME* pName = pCert ? X509_get_subject_name(pCert.get()) : nullptr;
    // Each step runs only if those before it worked. The value 2 stands for X.509 version 3, which
    // extensions need. The serial has 8 * 16 - 1 = 127 random bits, so it stays positive in 16
    // bytes. The issuer is copied from the finished subject, as a self-signed certificate has it,
    // and signing comes last because it covers everything set before.
    const bool bOk =
        pName && pSerial && X509_set_version(pCert.get(), 2) == 1 &&
        BN_rand(pSerial.get(), 8 * sizeof aSerial - 1, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
        BN_to_ASN1_INTEGER(pSerial.get(), X509_get_serialNumber(pCert.get())) &&
        X509_gmtime_adj(X509_getm_notBefore(pCert.get()), 0) &&
        X509_gmtime_adj(X509_getm_notAfter(pCert.get()), kValidDays * 24 * 3600) &&
        X509_NAME_add_entry_by_txt(
            pName, "CN", MBSTRING_UTF8,
            reinterpret_cast<const unsigned char*>(p_vecNames.front().c_str()), -1, -1, 0) == 1 &&
        X509_set_issuer_name(pCert.get(), pName) == 1 &&
        X509_set_pubkey(pCert.get(), p_pKey) == 1 && addNames(pCert.get(), p_vecNames) &&
        X509_sign(pCert.get(), p_pKey, EVP_sha256()) > 0;
    return bOk ? std::move(pCert) : Cert(nullptr, X509_free);
}

}  // namespace

TlsFiles selfSignedFiles(const std::string& p_strRoot) {
    return {p_strRoot + "/web_cert.pem", p_strRoot + "/web_key.pem"};
}

bool makeSelfSigned(const TlsFiles& p_stFiles, const std::vector<std::string>& p_vecNames,
                    std::string& p_strError) {
    // If either file is missing, both are made anew, since a new key does not fit an old
    // certificate.
    if (access(p_stFiles.cert.c_str(), F_OK) == 0 && access(p_stFiles.key.c_str(), F_OK) == 0)
        return true;
    Key pKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"), EVP_PKEY_free);
    Cert pCert = pKey && !p_vecNames.empty() ? certificateFor(pKey.get(), p_vecNames)
                                             : Cert(nullptr, X509_free);
    if (!pCert) {
        p_strError = "cannot make a self-signed certificate";
        return false;
    }
    // The key goes first: in a root that had neither file, a stop between the two leaves no
    // certificate, and the next call starts over.
    return writePem(
               p_stFiles.key, 0600,
               [&](FILE* f) {
                   return PEM_write_PrivateKey(f, pKey.get(), nullptr, nullptr, 0, nullptr,
                                               nullptr) == 1;
               },
               p_strError) &&
           writePem(
               p_stFiles.cert, 0644, [&](FILE* f) { return PEM_write_X509(f, pCert.get()) == 1; },
               p_strError);
}

std::string fingerprint(const std::string& p_strCertFile, std::string& p_strError) {
    FILE* pFile = fopen(p_strCertFile.c_str(), "re");
    Cert pCert(pFile ? PEM_read_X509(pFile, nullptr, nullptr, nullptr) : nullptr, X509_free);
    if (pFile) fclose(pFile);
    unsigned char aDigest[EVP_MAX_MD_SIZE];
    unsigned int nSize = 0;
    if (!pCert || X509_digest(pCert.get(), EVP_sha256(), aDigest, &nSize) != 1) {
        p_strError = "cannot read the certificate " + p_strCertFile;
        return "";
    }
    std::string strText;
    // Room for ":AB" and the closing zero; a SHA-256 digest gives 32 * 2 + 31 = 95 characters in
    // all.
    char achByte[4];
    for (unsigned int i = 0; i < nSize; ++i) {
        snprintf(achByte, sizeof achByte, i ? ":%02X" : "%02X", aDigest[i]);
        strText += achByte;
    }
    return strText;
}
