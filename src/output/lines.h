#pragma once
// The line (l) and point (p) elements of an object under -lines: cylinders along each segment and
// spheres at each point, of the radius the texture include declares.
#include <memory>
#include <string>

#include "material/materials.h"
#include "mesh/line_elements.h"
#include "mesh/points.h"
#include "mesh/record_store.h"
#include "parallel/ordered_text.h"

// The identifier of the elements' radius, declared in the texture include.
constexpr const char* LineRadiusName = "meshferry_line_radius";

// Adds the declaration of object name with its line and point elements, one group a material, to
// the mesh include's text; withFaces: name is declared already (its faces), and the new
// declaration holds it. keep holds lines alive until the pieces are made (null when the caller
// finishes text before they go).
void AppendLineDeclaration(OrderedText& text, const std::string& name, const LineElements& lines,
                           const RecordArray<Point3>& vertices, const MaterialTable& table, bool withFaces,
                           const std::shared_ptr<const void>& keep);
// The radius's declaration: radius in the model's units, or for 0 a small share of the model's
// size (1/400 of its box's diagonal).
void AppendLineRadius(std::string& out, double radius, const Bounds& bounds);
