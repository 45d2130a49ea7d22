// The line a later start hands to the running instance. Read as received, a line gives a message
// only when the sender would have written that very line for it; taken as the text a later start
// wants to send, a message is sent only when the receiver reads back exactly that text.

#include "FuzzSupport.h"

#include "app/SingleInstance.h"
#include "protocol/URLComponents.h"

using namespace signet;
using signet::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray received = fuzz::bytesOf(data, size);
    if (const std::optional<QString> message = SingleInstance::decodeMessage(received)) {
        require(message->isEmpty() || sqrlURLComponents(*message).has_value(),
                "a message is empty or a link");
        require(SingleInstance::encodeMessage(*message) == received,
                "a message read is the line its sender writes");
    }

    const QString text = fuzz::textOf(data, size);
    const std::optional<QByteArray> line = SingleInstance::encodeMessage(text);
    require(SingleInstance::canHandOver(text) == line.has_value(),
            "what is handed over is what can be written");
    if (line) {
        require(line->size() <= SingleInstance::kMaximumMessage && line->endsWith('\n') &&
                    line->count('\n') == 1,
                "a message goes as one bounded line");
        require(SingleInstance::decodeMessage(*line) == text, "the receiver reads back the text sent");
    }
    return 0;
}
