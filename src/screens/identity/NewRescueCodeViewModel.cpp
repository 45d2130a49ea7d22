#include "screens/identity/NewRescueCodeViewModel.h"

#include "screens/identity/WipeText_p.h"

namespace signet {

// Overwrites the rescue code's text when the last holder of the view model lets it go.
NewRescueCodeViewModel::~NewRescueCodeViewModel() {
    wipeText(model.rescueCode.string);
}

} // namespace signet
