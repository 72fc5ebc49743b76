#pragma once
// Builders of the program-wide shapes; each replaces the mesh's buffers. All
// fill the cube from -1 to 1 (the square: -1 to 1 in z = 0).

class LineMesh;
class PrimitiveMesh;

void BuildBoxEdges(LineMesh& mesh);
void BuildAxisCrossLines(LineMesh& mesh);
void BuildCubeMesh(PrimitiveMesh& mesh);
void BuildConeMesh(PrimitiveMesh& mesh);
void BuildCylinderMesh(PrimitiveMesh& mesh);
void BuildQuadMesh(PrimitiveMesh& mesh);

// Builds every program-wide mesh in order (box edges, cone, cube, cylinder,
// axis cross, quad, spheres 0 to 4); needs the buffer entry points.
void BuildProgramMeshes();
