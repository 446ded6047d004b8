#include "output/finish.h"

#include <algorithm>
#include <cmath>

#include "output/text_out.h"

namespace {
double Clamped(double value)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

bool IsPhysicallyBased(const Material& m)
{
    return m.pr >= 0.0 || m.pm >= 0.0 || m.pc >= 0.0 || m.pcr >= 0.0;
}

// The surface's roughness from 0 (a mirror) to 1, as modelling programs read the MTL: Pr as it
// stands, or Ns (the exponent of 0 to 1000) as 1 - sqrt(Ns / 1000). False when the material gives
// no highlight: Ns 0 or none (Ns 0 is an exponent of 0, a highlight of 1 everywhere, which no
// program shows). A physically based material without either is half rough.
bool RoughnessOf(const Material& m, double& roughness)
{
    if (m.pr >= 0.0) {
        roughness = m.pr;
    } else if (m.ns > 0.0 && std::isfinite(m.ns)) {
        roughness = 1.0 - std::sqrt(std::min(m.ns, 1000.0) / 1000.0);
    } else if (IsPhysicallyBased(m)) {
        roughness = 0.5;
    } else {
        return false;
    }
    return true;
}

// A highlight of a microfacet surface of the given roughness, whose share of light reflected
// head-on is f0, as POV-Ray's specular and roughness: the lobe (GGX of alpha = roughness^2) has
// about the width of a Blinn-Phong exponent 2 / alpha^2 - 2 (POV-Ray's roughness is its
// inverse), and its peak f0 / (4 alpha^2) as bright as a white diffuse surface under the same
// light gives 1. The peak is held to 3.75 f0 (0.3 of Ks for a plastic: Ks 0.5 is f0 0.04), and
// to 1: a point light in a lobe narrower than that would blind the picture, where a modelling
// program's lamps and a film's response keep it soft. False when no highlight shows.
bool Highlight(double roughness, double f0, double& specular, double& povRoughness)
{
    const double alpha = roughness * roughness;
    const double alpha2 = alpha * alpha;
    if (!(f0 > 0.0) || !(alpha2 < 1.0)) return false;
    const double exponent = 2.0 / alpha2 - 2.0;
    specular = std::min({1.0, 3.75 * f0, alpha2 > 0.0 ? f0 / (4.0 * alpha2) : 1.0});
    povRoughness =
        std::isfinite(exponent) && exponent > 0.0 ? std::clamp(1.0 / exponent, 0.0005, 1.0) : 0.0005;
    return specular >= 0.00001;
}

void AppendValue(std::string& out, const char* name, double value)
{
    out += "        ";
    out += name;
    out += ' ';
    AppendFixed(out, value, 8, 5);
    out += '\n';
}

void AppendColour(std::string& out, const char* name, const Point3& c)
{
    out += "        ";
    out += name;
    out += ' ';
    char vector[VectorBufferSize];
    out.append(vector, FormatVector8_5(vector, c.x, c.y, c.z));
    out += '\n';
}
} // namespace

bool Emits(const Material& m)
{
    return m.ke.x > 0.0 || m.ke.y > 0.0 || m.ke.z > 0.0;
}

FinishValues FinishOf(const Material& m)
{
    FinishValues f;
    const int illum = m.illum < 0 ? 2 : m.illum; // a library without illum: a highlight where Ks is
    if (Emits(m)) {
        // POV-Ray's emission is a factor of the pigment; the MTL's Ke is the light itself
        f.emits = true;
        const auto share = [](double ke, double kd) {
            return kd > 0.0 && std::isfinite(ke) ? std::max(0.0, ke) / std::max(kd, 1e-3) : 0.0;
        };
        f.emission = Point3{share(m.ke.x, m.kd.x), share(m.ke.y, m.kd.y), share(m.ke.z, m.kd.z)};
    }
    if (illum == 0) {
        // the colour alone: as emission, which POV-Ray keeps under radiosity (ambient it drops)
        f.unlit = true;
        f.ambient = 0.0;
        f.diffuse = 0.0;
        f.emits = true;
        f.emission = Point3{f.emission.x + 1.0, f.emission.y + 1.0, f.emission.z + 1.0};
        return f;
    }
    const double metal = m.pm >= 0.0 ? m.pm : 0.0;
    double weight = Clamped((m.ks.x + m.ks.y + m.ks.z) / 3.0);
    if (IsPhysicallyBased(m) && weight == 0.0) weight = 0.5; // Ks 0 there: a plastic's 4 %
    double roughness = 1.0;
    if (illum != 1 && RoughnessOf(m, roughness)) {
        const double f0 = 0.08 * weight * (1.0 - metal) + metal;
        f.highlight = Highlight(roughness, f0, f.specular, f.roughness);
    }
    f.metallic = metal;
    // what the surface mirrors, besides the metal's own colour: Ks under the models with
    // reflection (3 to 7), and a clear coat's 4 %
    Point3 mirror{};
    if (illum >= 3 && illum <= 7) mirror = Point3{Clamped(m.ks.x), Clamped(m.ks.y), Clamped(m.ks.z)};
    if (m.pc > 0.0) {
        const double coatRoughness = m.pcr >= 0.0 ? m.pcr : 0.03;
        double phong = 0.0, unused = 0.0;
        if (illum != 1 && Highlight(coatRoughness, 0.04 * m.pc, phong, unused)) {
            const double alpha = coatRoughness * coatRoughness;
            // a Phong exponent is about a quarter of the Blinn-Phong one of the same lobe
            const double exponent = alpha > 0.0 ? (2.0 / (alpha * alpha) - 2.0) / 4.0 : 10000.0;
            f.coat = true;
            f.coatPhong = phong;
            f.coatPhongSize = std::clamp(exponent, 1.0, 10000.0);
        }
        const double coat = 0.04 * m.pc;
        mirror = Point3{std::min(1.0, mirror.x + coat), std::min(1.0, mirror.y + coat),
                        std::min(1.0, mirror.z + coat)};
    }
    const double mirrored = std::max({mirror.x, mirror.y, mirror.z});
    // diffuse and mirror together give back no more light than falls on the surface
    f.diffuse = (1.0 - metal) * (1.0 - mirrored);
    if (metal > 0.0 || mirrored > 0.0) {
        // a metal mirrors in its own colour (POV-Ray's metallic reflection turns white towards
        // the rim, which a metal does not)
        f.mirrors = true;
        const auto share = [metal](double kd, double other) {
            return std::min(1.0, metal * Clamped(kd) + (1.0 - metal) * other);
        };
        f.reflection = Point3{share(m.kd.x, mirror.x), share(m.kd.y, mirror.y), share(m.kd.z, mirror.z)};
    }
    return f;
}

void AppendMaterialFinish(std::string& out, const Material& m, FinishParts parts)
{
    FinishValues f = FinishOf(m);
    if (!parts.highlight) f.highlight = f.coat = false, f.metallic = 0.0;
    if (!parts.mirror) f.mirrors = false;
    if (!parts.glow && !f.unlit) f.emits = false;
    out += "    finish {\n";
    AppendValue(out, "ambient", f.ambient);
    AppendValue(out, "diffuse", f.diffuse);
    if (f.highlight) {
        AppendValue(out, "specular", f.specular);
        AppendValue(out, "roughness", f.roughness);
    }
    if (f.coat) {
        AppendValue(out, "phong", f.coatPhong);
        AppendValue(out, "phong_size", f.coatPhongSize);
    }
    if (f.metallic > 0.0) AppendValue(out, "metallic", f.metallic);
    if (f.mirrors) AppendColour(out, "reflection", f.reflection);
    if (f.emits) AppendColour(out, "emission", f.emission);
    out += "    }\n";
}
