// The desktop's services for the application: opening a web address in the user's browser (SDL asks
// the desktop directly; no shell runs) and the clipboard. Failures are error texts.
#pragma once

#include "base/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace gf::ui {

Result<Ok, std::string> open_url(std::string_view address);

// The system clipboard; it needs the window system (a running application).
class Clipboard {
  public:
    // The clipboard's text; nothing when it holds none.
    std::optional<std::string> read() const;
    Result<Ok, std::string> write(std::string_view text);
};

}  // namespace gf::ui
