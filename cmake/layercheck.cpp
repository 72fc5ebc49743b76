// The entry of a layer check program (see cmake/MorvalenLayers.cmake); it is
// only linked, never run.
int main() {
    return 0;
}
