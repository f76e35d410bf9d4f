#pragma once

void deleteAnItemThatIsSentAKeyAsItGoes();
