/*
 * Keeps the record of one login. Each nut the site hands out gets a cluster, appended as replies
 * arrive through stash, and browser requests are attached to the cluster with the matching nut.
 * Replies are staged first and become lastResponse only on commitStagedResponse. clientOptions
 * derives the request options from the record and the network state.
 */
#include "protocol/TransactionStructure.h"

#include "identity/URLQuery.h"
#include "protocol/TransactionStructure_p.h"

namespace signet {

namespace {

const char* codeName(TransactionStructure::Errors::Code code) {
    using Code = TransactionStructure::Errors::Code;
    switch (code) {
    case Code::UnableToGetSQRLURL:
        return "UnableToGetSQRLURL";
    case Code::UnableToGetPreviousNut:
        return "UnableToGetPreviousNut";
    case Code::UnableToStashNewNut:
        return "UnableToStashNewNut";
    }
    return "";
}

// An absent or empty "can" value, or one that does not parse strictly, gives no cancel URL.
std::optional<QUrl> cancelURLOf(const URLComponents& link) {
    const auto can = queryValue(link, QStringLiteral("can"));
    if (!can || can->isEmpty())
        return std::nullopt;
    const QUrl url(*can, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

// A fresh cluster carries only the link and its cancel URL; attach sets the browser completion and
// the other addresses later.
TransactionStructure::Cluster clusterFor(const URLComponents& link) {
    return TransactionStructure::Cluster{link, std::nullopt, std::nullopt, std::nullopt, cancelURLOf(link)};
}

} // namespace

TransactionStructure::Errors::Errors(Code code)
    : std::runtime_error(codeName(code))
    , code_(code) {}

TransactionStructure::TransactionStructure(const QString& receivedLinkText, bool sameDevice)
    : totalArchivedIdenties(transaction_p::previousIdentityCount())
    , sameDevice(sameDevice)
    , linkText(receivedLinkText) {
    // The pile starts with the received link's own cluster, so nutPile is not empty after
    // construction.
    nutPile.push_back(clusterFor(QUrl(receivedLinkText, QUrl::StrictMode)));
}

std::optional<QString> TransactionStructure::firstServerText() const {
    return serverText(linkText);
}

void TransactionStructure::stash(const SQRLResponse& response) {
    stagedResponse = response;
    if (nutPile.empty())
        throw Errors(Errors::Code::UnableToGetPreviousNut);
    // The new link keeps the last link's scheme and host, and takes its path and query from qry.
    appendCluster(nextSQRLURL(nutPile.back().sqrlURL, response.qry));
}

std::optional<URLComponents> TransactionStructure::commitStagedResponse() {
    // With nothing staged, lastResponse keeps the previous reply.
    if (stagedResponse) {
        lastResponse = std::move(stagedResponse);
        stagedResponse.reset();
    }
    if (nutPile.empty())
        return std::nullopt;
    return nutPile.back().sqrlURL;
}

std::optional<QUrl> TransactionStructure::lastSuccessURL() const {
    if (nutPile.empty())
        return std::nullopt;
    return nutPile.back().successURL;
}

std::optional<QUrl> TransactionStructure::cpsDoneURL() const {
    // Only the first cluster is read, which starts as the received link's cluster.
    if (nutPile.empty() || !nutPile.front().cpsRequestURL)
        return std::nullopt;
    QUrl done = *nutPile.front().cpsRequestURL;
    if (!done.isValid())
        return std::nullopt;
    done.setFragment(QStringLiteral("Done"));
    return done;
}

void TransactionStructure::attach(const std::optional<URLComponents>& link,
                                  const std::optional<WebserverResponseCompletion>& completion,
                                  const std::optional<QUrl>& cpsRequestURL,
                                  const std::optional<QUrl>& successURL,
                                  const std::optional<QUrl>& cancelURL) {
    // Without a link and with no cluster there is nothing to match, so nothing changes.
    if (!link && nutPile.empty())
        return;
    const URLComponents match = link ? *link : nutPile.back().sqrlURL;
    for (Cluster& cluster : nutPile) {
        if (!hasSameNut(cluster.sqrlURL, match))
            continue;
        // Every field is replaced, so an argument left empty clears what the cluster held before.
        cluster = Cluster{match, completion, cpsRequestURL, successURL, cancelURL};
        // attach sets cps but never clears it.
        if (completion)
            cps = true;
        return;
    }
}

void TransactionStructure::appendCluster(const URLComponents& link) {
    nutPile.push_back(clusterFor(link));
}

std::vector<SQRLClientParameter::Option> TransactionStructure::clientOptions() const {
    using Option = SQRLClientParameter::Option;
    std::vector<Option> options;
    // E.g. cps set, sameDevice, CPS protection wanted and MITM protection off give [cps,
    // noiptest].
    if (cps && sameDevice && userRequestedCPSProtection)
        options.push_back(Option::cps);
    // The early return keeps noiptest from being added twice. cps cannot precede it here, since
    // sameDevice is false.
    if (transaction_p::onCellularNetwork() && !sameDevice) {
        options.push_back(Option::noiptest);
        return options;
    }
    if (!userRequestedMITMProtection)
        options.push_back(Option::noiptest);
    return options;
}

} // namespace signet
