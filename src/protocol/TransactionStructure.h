#pragma once

#include "protocol/SQRLClientParameter.h"
#include "protocol/SQRLResponse.h"
#include "protocol/URLComponents.h"
#include "protocol/WebserverResponse.h"

#include <optional>
#include <QUrl>
#include <stdexcept>
#include <vector>

namespace signet {

// Everything one login remembers between its steps: the commands still to send, one cluster per
// nut the site handed out, the last and the just-received reply, the user's answer and switches.
// A value; the engine changes it from one context at a time.
struct TransactionStructure {
    struct Cluster {
        URLComponents sqrlURL;
        // The browser request waiting on this nut, when there is one.
        std::optional<WebserverResponseCompletion> webserverResponseCompletion;
        std::optional<QUrl> cpsRequestURL;
        std::optional<QUrl> successURL;
        std::optional<QUrl> cancelURL;
    };

    class Errors : public std::runtime_error {
    public:
        enum class Code { UnableToGetSQRLURL, UnableToGetPreviousNut, UnableToStashNewNut };
        explicit Errors(Code code);
        [[nodiscard]] Code code() const { return code_; }

    private:
        Code code_;
    };

    std::vector<SQRLClientParameter::Cmd> operationQueue{SQRLClientParameter::Cmd::query,
                                                         SQRLClientParameter::Cmd::ident};
    int totalArchivedIdenties = 0;
    int archivedIdentity = 1;
    std::vector<Cluster> nutPile;
    std::optional<SQRLResponse> lastResponse;
    std::optional<SQRLResponse> stagedResponse;
    std::optional<SQRLClientParameter::Btn> selectedButton;
    int retries = 0;
    bool sameDevice = false;
    bool cps = false;
    bool nagged = false;
    int numAuths = 0;
    bool userRequestedCPSProtection = true;
    bool userRequestedMITMProtection = true;

    // The link as the site wrote it: the first request signs its server text, since a parsed link
    // lower-cases the host and normalises escapes and so is not what the site issued.
    QString linkText;

    // From the link's text as received (already checked as a link): there is no constructor from a
    // parsed link, whose text is no longer the site's. The first cluster is the link's;
    // totalArchivedIdenties counts the previous identity keys of the shared client's default
    // identity.
    TransactionStructure(const QString& receivedLinkText, bool sameDevice);

    // Stages the reply and appends the cluster of the link its "qry" names. Throws Errors
    // (empty pile) or URLComponentsError (unusable "qry"); the reply stays staged either way.
    void stash(const SQRLResponse& response);
    // The server text of the link as received, for the first request; absent without scheme, host
    // or query.
    [[nodiscard]] std::optional<QString> firstServerText() const;
    // The staged reply becomes lastResponse; the link of the last nut, absent for an empty pile.
    [[nodiscard]] std::optional<URLComponents> commitStagedResponse();
    [[nodiscard]] std::optional<QUrl> lastSuccessURL() const;
    // The first cluster's browser request address with the fragment "Done".
    [[nodiscard]] std::optional<QUrl> cpsDoneURL() const;
    // Replaces, whole, the first cluster whose nut is that of link (the last cluster's link when
    // none is given). Nothing changes when no cluster carries the nut.
    void attach(const std::optional<URLComponents>& link,
                const std::optional<WebserverResponseCompletion>& completion,
                const std::optional<QUrl>& cpsRequestURL, const std::optional<QUrl>& successURL,
                const std::optional<QUrl>& cancelURL);
    void appendCluster(const URLComponents& link);
    // cps when a browser request of this computer waits and the user wants spoofing protection;
    // noiptest for a scanned link on a cellular network, or when MITM protection is off.
    [[nodiscard]] std::vector<SQRLClientParameter::Option> clientOptions() const;
};

} // namespace signet
