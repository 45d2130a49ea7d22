#pragma once

#include <optional>
#include <QString>
#include <QUrl>
#include <stdexcept>
#include <vector>

namespace signet {

// A site's question: the first entry is the question itself, the second and third (when
// present) its two answer buttons.
class ASKParameter {
public:
    struct ASKButton {
        QString message;
        std::optional<QUrl> url;
        bool selected = false;
    };

    class ASKError : public std::runtime_error {
    public:
        enum class Code {
            NoMessage,
            MessageInvalid,
            TooManyButtons,
            InvalidCountofFieldsInButton,
            InvalidURLInButton,
            InvalidButtonEncoding,
        };
        explicit ASKError(Code code);
        [[nodiscard]] Code code() const { return code_; }

    private:
        Code code_;
    };

    // Parses the "ask" value of a reply: up to three "~"-separated base64url parts, each a text
    // or a text, ";" and a URL. Throws ASKError; nothing partial is returned.
    explicit ASKParameter(const QString& ask);

    [[nodiscard]] const std::vector<ASKButton>& buttons() const { return _buttons; }

private:
    std::vector<ASKButton> _buttons;
};

} // namespace signet
