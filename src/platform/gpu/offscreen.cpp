/*
 * Records one render pass into an offscreen target, with optional `before` and `after` callbacks
 * on the same encoder. Submits the commands, then reads the target's single-sample colour texture
 * back.
 */
#include "platform/gpu/offscreen.h"

namespace gf::gpu {

Result<Image, std::string> render_offscreen(const GpuContext& context, const OffscreenTarget& target,
                                            const OffscreenPass& pass) {
    auto encoder = create_encoder(context.device, pass.label);
    if (pass.before)
        pass.before(encoder.get());
    {
        // With sample_count 4 the pass draws into the multisampled view and resolves into
        // colour_view. With 1 it draws straight into colour_view and has no resolve target.
        const bool multisampled = target.sample_count > 1;
        RenderPassOptions options{
            .label = pass.label,
            .colour = {.view = multisampled ? target.multisampled_view.get() : target.colour_view.get(),
                       .resolve_target = multisampled ? target.colour_view.get() : nullptr,
                       .clear = pass.clear},
        };
        if (target.depth_view)
            options.depth = DepthAttachment{.view = target.depth_view.get()};
        // The enclosing block ends `render_pass`'s lifetime before `after` records on the encoder.
        auto render_pass = RenderPass::begin(encoder.get(), options);
        if (pass.draw)
            pass.draw(render_pass.get());
    }
    if (pass.after)
        pass.after(encoder.get());
    submit(context.queue, encoder);
    return read_texture(context, target.colour, target.width, target.height);
}

// Same encoder and submit steps as `render_offscreen`, with no pass and no readback.
void run_commands(const GpuContext& context, const std::function<void(WGPUCommandEncoder)>& record) {
    auto encoder = create_encoder(context.device);
    record(encoder.get());
    submit(context.queue, encoder);
}

}  // namespace gf::gpu
