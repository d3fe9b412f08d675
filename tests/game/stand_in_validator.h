// A WGSL validator for logic tests that are not about the shader compiler: it accepts every text, or
// refuses those holding a chosen piece of text, and counts what it was asked.
#pragma once

#include "platform/gpu/wgsl.h"

#include <string>
#include <string_view>

namespace gf::test {

class StandInValidator final : public gpu::WgslValidator {
  public:
    // Texts that contain this are refused; an empty text refuses nothing.
    std::string refuse_containing;
    bool refuse_all = false;
    int calls = 0;

    Result<Ok, std::string> validate(std::string_view source) override {
        ++calls;
        const bool refused = refuse_all || (!refuse_containing.empty() &&
                                            source.find(refuse_containing) != std::string_view::npos);
        if (refused)
            return Err(std::string("3:5: unresolved value 'nodes'"));
        return Ok{};
    }
};

}  // namespace gf::test
