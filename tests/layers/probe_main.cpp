/*
 * Calls PlantedUpwardCall, so linking this program needs that function's definition.
 */
namespace koredit {
int PlantedUpwardCall();
}

int main() { return koredit::PlantedUpwardCall(); }
