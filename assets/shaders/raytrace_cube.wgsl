
// The cube node on screen. The walker's terrain weighs the first light 1.0 and takes the face's sign
// from the sign bit of the ray direction; here the first light weighs 0.5 and `sign` gives 0 for a zero
// component. Both differences are intended.
fn raytrace_cube(x: f32, y: f32) -> f32 {
    let t = uniforms.time;
    let camera = 5.0 * vec3<f32>(cos(t / 2.0), sin(t / 2.0), 0.5);
    let forward = normalize(-camera);
    let right = normalize(cross(forward, vec3<f32>(0.0, 0.0, 1.0)));
    let up = cross(right, forward);
    let d = normalize(forward + 0.5 * x * right + 0.5 * y * up);
    let m = 1.0 / d;
    let n = m * camera;
    let k = abs(m);
    let t1 = -n - k;
    let t2 = -n + k;
    let t_near = max(max(t1.x, t1.y), t1.z);
    let t_far = min(min(t2.x, t2.y), t2.z);
    if (t_near > t_far || t_far < 0.0) {
        return 0.0;
    }
    var normal = step(vec3<f32>(t_far), t2);
    if (t_near > 0.0) {
        normal = step(vec3<f32>(t_near), t1);
    } else {
        normal = step(t2, vec3<f32>(t_far));
    }
    normal = normal * -sign(d);
    let light1 = vec3<f32>(-0.5656854, -0.4242641, 0.7071068);
    let light2 = vec3<f32>(0.8728715, 0.4364358, 0.2182179);
    return 0.5 * dot(normal, light1) + 0.2 * dot(normal, light2) + 0.2;
}
