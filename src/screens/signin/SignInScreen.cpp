/*
 * Ends a login by stopping the model's loopback server, when the model has one, before the screen
 * lets its model go.
 */
#include "screens/signin/SignInScreen.h"

#include "protocol/AuthenticateModel.h"
#include "protocol/SQRLWebserver.h"

namespace signet {

bool SignInScreen::endTransaction() {
    std::shared_ptr<AuthenticateModel> current = model();
    if (!current)
        return false;
    if (SQRLWebserver* server = current->SQRLWWW())
        server->stop();
    setModel(nullptr);
    return true;
}

} // namespace signet
