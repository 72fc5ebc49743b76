#!/usr/bin/env python3
"""Writes a small example for Morvalen into a folder (default: ./morvalen-example):

  particles/snap_0000.dat ...  a particle series in the program's default
                               binary layout (see README.md)
  particles_text/snap_0000.txt ...  the same series as text
  cube.obj, cube.mtl           a unit cube (Wavefront OBJ) and its material
  example.mvx                  a project with the cube, both series and a camera

Usage: python3 examples/make_example.py [folder]
Open example.mvx with the Open tool of the program's ribbon.
"""
import math
import os
import struct
import sys

STEPS = 24
PARTICLES = 2000


def particles(step):
    """A rotating spiral disc: (x, y, z, type, size) per particle."""
    out = []
    angle = 2.0 * math.pi * step / STEPS
    for i in range(PARTICLES):
        arm = i % 3
        r = 0.2 + 1.8 * (i / PARTICLES)
        phi = 4.0 * r + 2.0 * math.pi * arm / 3.0 + angle
        z = 0.15 * math.sin(7.0 * r + angle)
        out.append((r * math.cos(phi), r * math.sin(phi), z, arm, 0.04 + 0.02 * arm))
    return out


def write_binary(path, step, data):
    # Header: particle count (int32), time (float32); then per particle
    # x, y, z (float32), type (int32), size (float32); little-endian.
    with open(path, "wb") as f:
        f.write(struct.pack("<if", len(data), float(step)))
        for x, y, z, kind, size in data:
            f.write(struct.pack("<fffif", x, y, z, kind, size))


def write_text(path, step, data):
    # The same fields as text: the count and the time on a line each, then
    # one particle per line, values one space apart.
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("%d\n%g\n" % (len(data), float(step)))
        for x, y, z, kind, size in data:
            f.write("%.6g %.6g %.6g %d %.6g\n" % (x, y, z, kind, size))


# The cube's own colour. A mesh without a material library is drawn with a
# half-transparent grey, through which its far sides show.
CUBE_AMBIENT = (0.2, 0.2, 0.2)
CUBE_DIFFUSE = (0.9, 0.8, 0.7)


def write_cube(path):
    library = os.path.splitext(path)[0] + ".mtl"
    with open(library, "w", encoding="ascii", newline="\n") as f:
        f.write("newmtl Cube\n")
        f.write("Ka %g %g %g\nKd %g %g %g\nKs 0 0 0\nd 1\n" % (CUBE_AMBIENT + CUBE_DIFFUSE))
    corners = [(x, y, z) for z in (-0.5, 0.5) for y in (-0.5, 0.5) for x in (-0.5, 0.5)]
    # Counter-clockwise seen from outside, each with the normal of its side:
    # without normals a reader averages them over the faces at each corner,
    # and the cube is shaded like a round body with no edges.
    faces = [(1, 3, 4, 2), (5, 6, 8, 7), (1, 2, 6, 5), (3, 7, 8, 4), (1, 5, 7, 3), (2, 4, 8, 6)]
    normals = [(0, 0, -1), (0, 0, 1), (0, -1, 0), (0, 1, 0), (-1, 0, 0), (1, 0, 0)]
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write("# unit cube\nmtllib %s\no Cube\nusemtl Cube\n" % os.path.basename(library))
        for c in corners:
            f.write("v %g %g %g\n" % c)
        for n in normals:
            f.write("vn %g %g %g\n" % n)
        for k, face in enumerate(faces):
            f.write("f %s\n" % " ".join("%d//%d" % (v, k + 1) for v in face))


def group(name, values):
    """A parameter group with one constant key per channel."""
    lines = ["ReadParamGroup::" + name]
    for channel, value in zip(("x", "y", "z"), values):
        lines += ["Name=" + channel, "TimeDepend=0", "keyNum=1", "0::0::%g::1::1" % value]
    lines.append("ReadParamGroup::End")
    return lines


def obj(class_name, name, settings=(), extra=()):
    lines = ["SceneObjCtrl::New::%s::ANY::%s" % (class_name, name), "SceneObjCtrl::ReadProperties::" + name]
    if settings:
        lines += ["ConfItemList::Begin::SceneObj::" + name] + list(settings) + ["ConfItemList::End"]
    lines += list(extra)
    lines.append("ReadProperties::End")
    return lines


def write_project(path):
    # Paths are relative to the project's own folder.
    lines = ["-- Morvalen example project, written by examples/make_example.py"]
    lines += obj("World_cls", "World")
    lines += obj("Camera_cls", "Camera", extra=group("Position", (-5, -5, 4)) + group("RotationEuler", (0, 30, 45)))
    lines += obj("MeshObj_cls", "Cube", ["Path=cube.obj"],
                 group("Position", (0, 0, -0.9)) + group("Scale", (0.6, 0.6, 0.6)))
    lines += obj("Particle_cls", "Particles", ["Path=particles/snap_0000.dat"])
    lines += obj("Particle_cls", "ParticlesText", ["Path=particles_text/snap_0000.txt"],
                 ["ConfItemList::Begin::SceneObj::ParticlesText::Format", "DataType=0", "ConfItemList::End"] +
                 group("Position", (0, 0, 1.2)))
    lines += ["SceneObjCtrl::New::LightSource_cls::ANY::Light", "SceneObjCtrl::ReadProperties::Light"]
    lines += group("Position", (4, -3, 6)) + ["ReadProperties::End"]
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "morvalen-example"
    for sub in ("particles", "particles_text"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    for step in range(STEPS):
        data = particles(step)
        write_binary(os.path.join(folder, "particles", "snap_%04d.dat" % step), step, data)
        write_text(os.path.join(folder, "particles_text", "snap_%04d.txt" % step), step, data)
    write_cube(os.path.join(folder, "cube.obj"))
    write_project(os.path.join(folder, "example.mvx"))
    print("Example written to %s; open %s in Morvalen." % (folder, os.path.join(folder, "example.mvx")))


if __name__ == "__main__":
    main()
