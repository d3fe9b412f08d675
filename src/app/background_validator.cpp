/*
 * Creates the GPU context on its own thread once start runs. The first validate takes the result:
 * it builds the device validator on that context, or keeps the failure text that every later call
 * returns.
 */
#include "app/background_validator.h"

namespace gf::app {

void BackgroundValidator::start() {
    if (started_)
        return;
    started_ = true;
    pending_ = std::async(std::launch::async, [] { return gpu::create_context({}); });
}

BackgroundValidator::~BackgroundValidator() {
    // Waits so the creation thread never outlives the object.
    if (pending_.valid())
        pending_.wait();
}

Result<Ok, std::string> BackgroundValidator::validate(std::string_view source) {
    start();
    // get leaves the future invalid, so the context is taken only once.
    if (pending_.valid()) {
        auto made = pending_.get();
        if (made) {
            context_ = std::move(made).value();
            validator_.emplace(*context_);
        } else {
            error_ = "no GPU device to check shaders with: " + made.error();
        }
    }
    if (!validator_)
        return Err(error_);
    return validator_->validate(source);
}

}  // namespace gf::app
