const PI: f32 = radians(180.0);

fn fresnel_schlick(cosTheta: f32, f0: vec3<f32>) -> vec3<f32> {
    return f0 + (1.0 - f0) * pow(saturate(1.0 - cosTheta), 5.0);
}

fn distribution_ggx(NdotH: f32, roughness: f32) -> f32 {
    let a = roughness * roughness;
    let a2 = a * a;
    let d = NdotH * NdotH * (a2 - 1.0) + 1.0;
    return a2 / (PI * d * d);
}

fn geometry_schlick_ggx(NdotV: f32, roughness: f32) -> f32 {
    let r = roughness + 1.0;
    let k = r * r / 8.0;
    return NdotV / (NdotV * (1.0 - k) + k);
}

fn geometry_smith(NdotV: f32, NdotL: f32, roughness: f32) -> f32 {
    return geometry_schlick_ggx(NdotV, roughness) * geometry_schlick_ggx(NdotL, roughness);
}

fn pbr_brdf(albedo: vec3<f32>, radiance: vec3<f32>, metallic: f32, roughness: f32, light: vec3<f32>,
            normal: vec3<f32>, view: vec3<f32>) -> LightContribution {
    let h = normalize(view + light);
    let HdotV = max(dot(h, view), 0.0);
    let NdotH = max(dot(normal, h), 0.0);
    let NdotV = max(dot(normal, view), 0.0);
    let NdotL = max(dot(normal, light), 0.0);
    let f0 = mix(vec3<f32>(0.04), albedo, metallic);
    let F = fresnel_schlick(HdotV, f0);
    let specular = distribution_ggx(NdotH, roughness) * geometry_smith(NdotV, NdotL, roughness) * F
        / (4.0 * NdotV * NdotL + 0.0001);
    let kD = (vec3<f32>(1.0) - F) * (1.0 - metallic);
    var out: LightContribution;
    out.diffuse = kD * albedo * radiance * NdotL / PI;
    out.specular = specular * radiance * NdotL;
    return out;
}

const NODE_LIGHT_DIR: vec3<f32> = vec3<f32>(0.418, 0.456, 0.785);
const NODE_LIGHT_COL: vec3<f32> = 2.0 * vec3<f32>(0.940675, 0.585169, 1.0);
const SECONDARY_LIGHT_DIR: vec3<f32> = vec3<f32>(-0.807632, -0.407217, 0.426504);
const SECONDARY_LIGHT_COL: vec3<f32> = 2.0 * vec3<f32>(0.009031, 1.0, 0.862709);
const RIM_LIGHT_DIR: vec3<f32> = vec3<f32>(0.70361, -0.491165, -0.513508);
const RIM_LIGHT_COL: vec3<f32> = 2.0 * vec3<f32>(1.0, 0.23809, 0.182724);
const NODE_AMBIENT: vec3<f32> = vec3<f32>(0.03, 0.03, 0.06);

fn pbr_fragment_all(colour: vec3<f32>, metallic: f32, roughness: f32, transparency: f32,
                    world_position: vec3<f32>, world_normal: vec3<f32>, view: vec3<f32>,
                    main_light_z: vec3<f32>, main_light_col: vec3<f32>,
                    secondary_light_z: vec3<f32>, secondary_light_colour: vec3<f32>,
                    rim_light_z: vec3<f32>, rim_light_colour: vec3<f32>,
                    light_pos: vec3<f32>, ambient: vec3<f32>, transmission: f32, exposure: f32) -> vec4<f32> {
    let light_vec = light_pos - world_position;
    let d2 = dot(light_vec, light_vec);
    let n = normalize(world_normal);
    let sun = pbr_brdf(colour, main_light_col, metallic, roughness, main_light_z, n, view);
    let secondary = pbr_brdf(colour, secondary_light_colour, metallic, roughness, secondary_light_z, n, view);
    let rim = pbr_brdf(colour, rim_light_colour, metallic, roughness, rim_light_z, n, view);
    let point = pbr_brdf(colour, vec3<f32>(0.0625 / d2), metallic, roughness, normalize(light_vec), n, view);
    let diffuse = sun.diffuse + secondary.diffuse + rim.diffuse + point.diffuse + ambient * colour;
    let specular = sun.specular + secondary.specular + rim.specular + point.specular;
    let c = exposure * (diffuse * (1.0 - transparency) + transmission * colour * transparency + specular);
    let white = 3.0;
    let mapped = c * (vec3<f32>(1.0) + c / (white * white)) / (vec3<f32>(1.0) + c);
    return vec4<f32>(mapped, 1.0);
}

fn pbr_fragment(colour: vec3<f32>, metallic: f32, roughness: f32, world_position: vec3<f32>,
                world_normal: vec3<f32>, view: vec3<f32>, main_light: vec3<f32>, light_pos: vec3<f32>,
                ambient: vec3<f32>, exposure: f32) -> vec4<f32> {
    return pbr_fragment_all(colour, metallic, roughness, 0.0, world_position, world_normal, view,
                            normalize(main_light), NODE_LIGHT_COL, SECONDARY_LIGHT_DIR, SECONDARY_LIGHT_COL,
                            RIM_LIGHT_DIR, RIM_LIGHT_COL, light_pos, ambient, 0.0, exposure);
}

fn pbr_fragment_trans(colour: vec3<f32>, metallic: f32, roughness: f32, transparency: f32,
                      world_position: vec3<f32>, world_normal: vec3<f32>, view: vec3<f32>,
                      main_light: vec3<f32>, light_pos: vec3<f32>, ambient: vec3<f32>, transmission: f32,
                      exposure: f32) -> vec4<f32> {
    return pbr_fragment_all(colour, metallic, roughness, transparency, world_position, world_normal, view,
                            normalize(main_light), NODE_LIGHT_COL, SECONDARY_LIGHT_DIR, SECONDARY_LIGHT_COL,
                            RIM_LIGHT_DIR, RIM_LIGHT_COL, light_pos, ambient, transmission, exposure);
}

fn incoming(world_position: vec3<f32>, pan: vec2<f32>, scale: f32, perspective: f32) -> vec3<f32> {
    return normalize(vec3<f32>(-(world_position.xy + pan) * scale, 1.0 / perspective + world_position.z));
}
